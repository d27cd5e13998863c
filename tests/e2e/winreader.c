/* winreader: reads the gauge from another program as a screen reader does on Windows, through
 * MSAA (AccessibleObjectFromWindow, AccessibleChildren, SetWinEventHook). UTF-8 out.
 *   winreader tree X Y SCALE   the window at X, Y drawn SCALE times: its client object named
 *                              PULSEGRID, the two progress bars with their values, the memory
 *                              text and the two buttons, each where it shows on the screen, the
 *                              bars and buttons focusable
 *   winreader value SECONDS    takes enough memory to move the memory bar up a segment, touches
 *                              it, frees it, and hears the bar's value go up and back down
 *   winreader moved X Y SECONDS
 *                              says "listening", then waits for the client object's location
 *                              event (EVENT_OBJECT_LOCATIONCHANGE) after which it lies at X, Y
 *   winreader press NAME       presses the button NAME through its default action
 *   winreader refused NAME     with an error box open before the window shows: pressing NAME
 *                              is refused, and the program runs on
 *   winreader focus SECONDS    brings a window of its own to the front and then the gauge: it
 *                              hears the focus go to the CPU bar, Tab move it to the memory bar
 *                              and Shift+Tab back, each child focused as it is told
 * Exit 0 when what it checks holds; 1 with the reason; 77 (value) when this machine cannot
 * move the bar. */
#define COBJMACROS
#include <windows.h>
#include <oleacc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

static void Say(FILE* to, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(to, format, args);
  va_end(args);
  fflush(to);
}

#define FAIL(...)                       \
  do {                                  \
    Say(stderr, "winreader: ");         \
    Say(stderr, __VA_ARGS__);           \
    Say(stderr, "\n");                  \
    exit(1);                            \
  } while (0)

static void Utf8(const wchar_t* text, char* out, int size) {
  out[0] = 0;
  if (text) WideCharToMultiByte(CP_UTF8, 0, text, -1, out, size, NULL, NULL);
}

static int Scale = 1;

static BOOL CALLBACK FindGauge(HWND window, LPARAM found) {
  wchar_t title[64] = L"";
  RECT r;
  GetWindowTextW(window, title, 64);
  if (wcscmp(title, L"PULSEGRID") == 0 && IsWindowVisible(window) && GetWindowRect(window, &r) &&
      r.right - r.left == 274 * Scale && r.bottom - r.top == 112 * Scale) {
    *(HWND*)found = window;
    return FALSE;
  }
  return TRUE;
}

static HWND Gauge(void) {
  HWND gauge = NULL;
  for (int i = 0; i < 300 && !gauge; ++i) {
    EnumWindows(FindGauge, (LPARAM)&gauge);
    if (!gauge) Sleep(100);
  }
  if (!gauge) FAIL("no visible %dx%d window titled PULSEGRID", 274 * Scale, 112 * Scale);
  return gauge;
}

static IAccessible* Client(HWND gauge) {
  IAccessible* client = NULL;
  HRESULT hr = AccessibleObjectFromWindow(gauge, (DWORD)OBJID_CLIENT, &IID_IAccessible, (void**)&client);
  if (FAILED(hr) || !client) FAIL("AccessibleObjectFromWindow(OBJID_CLIENT) failed: 0x%08lx", (unsigned long)hr);
  return client;
}

static VARIANT Child(LONG id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

typedef struct {
  LONG id;
  LONG role;
  char name[256];
  char value[64];
  char action[64];
  LONG state;
  LONG x, y, w, h;
} TItem;

static void Describe(IAccessible* acc, LONG id, TItem* item) {
  VARIANT child = Child(id), role;
  BSTR text = NULL;
  memset(item, 0, sizeof *item);
  item->id = id;
  VariantInit(&role);
  if (IAccessible_get_accRole(acc, child, &role) == S_OK && role.vt == VT_I4) item->role = role.lVal;
  if (IAccessible_get_accName(acc, child, &text) == S_OK) Utf8(text, item->name, sizeof item->name);
  SysFreeString(text);
  text = NULL;
  if (IAccessible_get_accValue(acc, child, &text) == S_OK) Utf8(text, item->value, sizeof item->value);
  SysFreeString(text);
  text = NULL;
  if (IAccessible_get_accDefaultAction(acc, child, &text) == S_OK) Utf8(text, item->action, sizeof item->action);
  SysFreeString(text);
  VARIANT state;
  VariantInit(&state);
  if (IAccessible_get_accState(acc, child, &state) == S_OK && state.vt == VT_I4) item->state = state.lVal;
  HRESULT hr = IAccessible_accLocation(acc, &item->x, &item->y, &item->w, &item->h, child);
  if (FAILED(hr)) FAIL("accLocation of child %ld failed: 0x%08lx", id, (unsigned long)hr);
}

static const char* RoleName(LONG role) {
  switch (role) {
    case ROLE_SYSTEM_CLIENT: return "client";
    case ROLE_SYSTEM_WINDOW: return "window";
    case ROLE_SYSTEM_PROGRESSBAR: return "progress bar";
    case ROLE_SYSTEM_STATICTEXT: return "text";
    case ROLE_SYSTEM_PUSHBUTTON: return "push button";
    case ROLE_SYSTEM_GRAPHIC: return "graphic";
    default: return "other";
  }
}

/* The client's children as AccessibleChildren lists them; at most 16. */
static int Children(IAccessible* client, TItem* items) {
  LONG count = 0, got = 0;
  VARIANT kids[16];
  HRESULT hr = IAccessible_get_accChildCount(client, &count);
  if (FAILED(hr) || count < 0 || count > 16) FAIL("get_accChildCount: 0x%08lx, %ld", (unsigned long)hr, count);
  hr = AccessibleChildren(client, 0, count, kids, &got);
  if (FAILED(hr) || got != count) FAIL("AccessibleChildren: 0x%08lx, %ld of %ld", (unsigned long)hr, got, count);
  for (LONG i = 0; i < got; ++i) {
    if (kids[i].vt != VT_I4) FAIL("child %ld is not a simple element (VARIANT type %d)", i + 1, kids[i].vt);
    Describe(client, kids[i].lVal, &items[i]);
  }
  return (int)got;
}

static const TItem* Named(const TItem* items, int count, const char* name) {
  for (int i = 0; i < count; ++i)
    if (strcmp(items[i].name, name) == 0) return &items[i];
  return NULL;
}

static void ExpectAt(const TItem* item, LONG x, LONG y, LONG w, LONG h) {
  if (item->x != x || item->y != y || (w && item->w != w) || item->h != h)
    FAIL("\"%s\" lies at %ld,%ld %ldx%ld, expected %ld,%ld %ldx%ld", item->name, item->x, item->y, item->w, item->h, x,
         y, w, h);
}

static int Level(const TItem* bar) {
  char* end = NULL;
  const long value = strtol(bar->value, &end, 10);
  if (end == bar->value || strcmp(end, "%") != 0 || value < 0 || value > 100 || value % 5)
    FAIL("\"%s\" has the value \"%s\", not a level 0%%..100%% in fives", bar->name, bar->value);
  return (int)value;
}

static int Tree(LONG x, LONG y) {
  const LONG s = Scale;
  IAccessible* client = Client(Gauge());
  TItem self, items[16];
  Describe(client, CHILDID_SELF, &self);
  if (strcmp(self.name, "PULSEGRID") != 0 || self.role != ROLE_SYSTEM_CLIENT)
    FAIL("the client object is \"%s\", %s", self.name, RoleName(self.role));
  ExpectAt(&self, x, y, 274 * s, 112 * s);
  IDispatch* parent = NULL;
  if (IAccessible_get_accParent(client, &parent) != S_OK || !parent) FAIL("the client object has no parent");
  IDispatch_Release(parent);

  const int count = Children(client, items);
  for (int i = 0; i < count; ++i)
    Say(stdout, "  %ld: %s \"%s\"%s%s at %ld,%ld %ldx%ld%s%s\n", items[i].id, RoleName(items[i].role), items[i].name,
        items[i].value[0] ? " = " : "", items[i].value, items[i].x - x, items[i].y - y, items[i].w, items[i].h,
        items[i].action[0] ? ", action " : "", items[i].action);
  /* The greeting picture shows only on Christmas Eve, last. */
  if (count != 5 && !(count == 6 && strcmp(items[5].name, "Merry Xmas!") == 0 && items[5].role == ROLE_SYSTEM_GRAPHIC))
    FAIL("%d children", count);
  static const char* const Bars[] = {"CPU load", "Memory in use"};
  for (int i = 0; i < 2; ++i) {
    const TItem* bar = &items[i];
    if (strcmp(bar->name, Bars[i]) != 0 || bar->role != ROLE_SYSTEM_PROGRESSBAR)
      FAIL("child %d is \"%s\", %s: expected the progress bar \"%s\"", i + 1, bar->name, RoleName(bar->role), Bars[i]);
    Level(bar);
    if (!(bar->state & STATE_SYSTEM_FOCUSABLE)) FAIL("\"%s\" is not focusable", bar->name);
    ExpectAt(bar, x + 108 * s, y + (i == 0 ? 45 : 72) * s, 141 * s, 15 * s);
  }
  const TItem* text = &items[2];
  const size_t length = strlen(text->name);
  /* "MBytes", or "GBytes" beyond what two digits of bytes can tell. */
  if (text->role != ROLE_SYSTEM_STATICTEXT || length < 7 || strcmp(text->name + length - 5, "Bytes") != 0 ||
      strncmp(text->name, "Total memory ", 13) != 0)
    FAIL("child 3 is \"%s\", %s: expected the memory text", text->name, RoleName(text->role));
  if (text->state & STATE_SYSTEM_FOCUSABLE) FAIL("the memory text is focusable");
  ExpectAt(text, x + 28 * s, y + 80 * s, 0, 9 * s);
  static const char* const Buttons[] = {"Close", "Minimise"};
  for (int i = 0; i < 2; ++i) {
    const TItem* button = &items[3 + i];
    if (strcmp(button->name, Buttons[i]) != 0 || button->role != ROLE_SYSTEM_PUSHBUTTON ||
        strcmp(button->action, "Press") != 0)
      FAIL("child %d is \"%s\", %s, action \"%s\": expected the push button \"%s\"", 4 + i, button->name,
           RoleName(button->role), button->action, Buttons[i]);
    if (!(button->state & STATE_SYSTEM_FOCUSABLE)) FAIL("\"%s\" is not focusable", button->name);
    ExpectAt(button, x + (i == 0 ? 0 : 104) * s, y, 17 * s, 17 * s);
  }
  /* A point on the memory bar is the memory bar. */
  VARIANT at;
  VariantInit(&at);
  if (IAccessible_accHitTest(client, items[1].x + items[1].w / 2, items[1].y + items[1].h / 2, &at) != S_OK ||
      at.vt != VT_I4 || at.lVal != items[1].id)
    FAIL("a point on the memory bar hit child %ld", at.vt == VT_I4 ? at.lVal : -1L);
  IAccessible_Release(client);
  Say(stdout, "tree: %d children at their places\n", count);
  return 0;
}

/* ---- value events */
static DWORD GaugeProcess;
static char Heard[32][16];
static int HeardCount;

static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                             DWORD time) {
  (void)hook, (void)event, (void)thread, (void)time;
  IAccessible* acc = NULL;
  VARIANT id;
  VariantInit(&id);
  if (FAILED(AccessibleObjectFromEvent(window, (DWORD)object, (DWORD)child, &acc, &id)) || !acc) return;
  BSTR name = NULL, value = NULL;
  char name8[256], value8[64];
  if (IAccessible_get_accName(acc, id, &name) == S_OK && IAccessible_get_accValue(acc, id, &value) == S_OK) {
    Utf8(name, name8, sizeof name8);
    Utf8(value, value8, sizeof value8);
    if (strcmp(name8, "Memory in use") == 0 && HeardCount < 32) strcpy(Heard[HeardCount++], value8);
  }
  SysFreeString(name);
  SysFreeString(value);
  IAccessible_Release(acc);
}

/* Until `until` events were heard and, with below >= 0, the last of them is under it. */
static void Pump(DWORD ms, int until, int below) {
  const DWORD end = GetTickCount() + ms;
  while ((LONG)(end - GetTickCount()) > 0 &&
         (HeardCount < until || (below >= 0 && atoi(Heard[HeardCount - 1]) >= below))) {
    MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

static int Value(int seconds) {
  HWND gauge = Gauge();
  IAccessible* client = Client(gauge);
  TItem items[16];
  Children(client, items);
  const int before = Level(&items[1]);
  GetWindowThreadProcessId(gauge, &GaugeProcess);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE, NULL, OnEvent,
                                       GaugeProcess, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) FAIL("SetWinEventHook failed: %lu", GetLastError());

  /* Enough to pass the next level's lower edge, and 1 % of the memory more. */
  MEMORYSTATUSEX status;
  memset(&status, 0, sizeof status);
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) FAIL("GlobalMemoryStatusEx failed");
  const double total = (double)status.ullTotalPhys, used = total - (double)status.ullAvailPhys;
  const int level = (int)(used / total * 20 + 0.5);
  const double edge = (2.0 * level + 1) / 40 * total;
  const double take = edge - used + total / 100;
  if (level >= 19 || take > (double)status.ullAvailPhys / 2 || take > (sizeof(void*) == 4 ? 1.5e9 : 4e9)) {
    Say(stdout, "SKIP: memory level %d: %.0f MB would move it, too much to take here\n", level, take / 1e6);
    return 77;
  }
  /* In blocks, so that a 32-bit reader finds room for each. */
  const SIZE_T block = 64u << 20;
  void* blocks[128];
  int taken = 0;
  for (double left = take; left > 0 && taken < 128; left -= (double)block) {
    char* p = VirtualAlloc(NULL, block, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!p) FAIL("VirtualAlloc of block %d failed: %lu", taken + 1, GetLastError());
    for (SIZE_T at = 0; at < block; at += 4096) p[at] = 1;
    blocks[taken++] = p;
  }
  Pump((DWORD)seconds * 1000, 1, -1);
  if (HeardCount == 0) FAIL("%d MB taken: no value change of \"Memory in use\" within %d s", taken * 64, seconds);
  const int up = atoi(Heard[HeardCount - 1]);
  for (int i = 0; i < taken; ++i) VirtualFree(blocks[i], 0, MEM_RELEASE);
  const int heardUp = HeardCount;
  /* Other programs may take memory meanwhile: wait for a value under the raised one. */
  Pump((DWORD)seconds * 1000, heardUp + 1, up);
  const int down = HeardCount > heardUp ? atoi(Heard[HeardCount - 1]) : up;
  /* Freed, the memory in use must lie clearly under the raised level's lower edge, or other
   * programs (tests beside this one) hold it there and the fall cannot be heard, whether the
   * gauge told of nothing or of a level as high. */
  if (down >= up && GlobalMemoryStatusEx(&status) &&
      (double)(status.ullTotalPhys - status.ullAvailPhys) > (2.0 * (up / 5) - 1) / 40 * total - total / 100) {
    Say(stdout, "SKIP: freed, but other programs hold the memory at %d%% or more\n", up);
    return 77;
  }
  if (HeardCount == heardUp) FAIL("freed: no value change of \"Memory in use\" within %d s", seconds);
  UnhookWinEvent(hook);
  IAccessible_Release(client);
  Say(stdout, "value: \"Memory in use\" %d%% -> %d%% with %d MB taken -> %d%% freed; %d events\n", before, up,
      taken * 64, down, HeardCount);
  if (up <= before || down >= up) FAIL("the events told of %d%%, then %d%%, from %d%%", up, down, before);
  return 0;
}

/* ---- location events */
static HWND Moving;
static int ClientMoves;

static void CALLBACK OnMove(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                            DWORD time) {
  (void)hook, (void)event, (void)thread, (void)time;
  if (window == Moving && object == OBJID_CLIENT && child == CHILDID_SELF) ++ClientMoves;
}

static int Moved(LONG x, LONG y, int seconds) {
  HWND gauge = Gauge();
  IAccessible* client = Client(gauge);
  DWORD process = 0;
  GetWindowThreadProcessId(gauge, &process);
  Moving = gauge;
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, NULL, OnMove,
                                       process, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) FAIL("SetWinEventHook failed: %lu", GetLastError());
  Say(stdout, "listening\n");
  TItem self;
  const DWORD end = GetTickCount() + (DWORD)seconds * 1000;
  for (;;) {
    const int heard = ClientMoves;
    MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Describe(client, CHILDID_SELF, &self);
    if (heard > 0 && self.x == x && self.y == y) break;
    if ((LONG)(end - GetTickCount()) <= 0)
      FAIL("%d location events of the client object; it lies at %ld,%ld, expected %ld,%ld", ClientMoves, self.x,
           self.y, x, y);
  }
  UnhookWinEvent(hook);
  IAccessible_Release(client);
  Say(stdout, "moved: %d location events of the client object; it lies at %ld,%ld\n", ClientMoves, self.x, self.y);
  return 0;
}

static int Press(const char* name) {
  IAccessible* client = Client(Gauge());
  TItem items[16];
  const int count = Children(client, items);
  const TItem* item = Named(items, count, name);
  if (!item) FAIL("no child named \"%s\"", name);
  const HRESULT hr = IAccessible_accDoDefaultAction(client, Child(item->id));
  if (hr != S_OK) FAIL("accDoDefaultAction on \"%s\": 0x%08lx", name, (unsigned long)hr);
  IAccessible_Release(client);
  Say(stdout, "pressed \"%s\"\n", name);
  return 0;
}

/* ---- a press refused while an error box is open */
static BOOL CALLBACK FindHiddenGauge(HWND window, LPARAM found) {
  wchar_t title[64] = L"";
  GetWindowTextW(window, title, 64);
  if (wcscmp(title, L"PULSEGRID") == 0 && !IsWindowVisible(window)) {
    /* The application's own window carries the title too; the gauge is the one with a client tree. */
    IAccessible* client = NULL;
    LONG count = 0;
    if (SUCCEEDED(AccessibleObjectFromWindow(window, (DWORD)OBJID_CLIENT, &IID_IAccessible, (void**)&client)) &&
        client) {
      if (IAccessible_get_accChildCount(client, &count) == S_OK && count >= 5) *(HWND*)found = window;
      IAccessible_Release(client);
    }
    if (*(HWND*)found) return FALSE;
  }
  return TRUE;
}

static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  wchar_t cls[64] = L"", title[64] = L"";
  GetClassNameW(window, cls, 64);
  GetWindowTextW(window, title, 64);
  if (IsWindowVisible(window) && wcscmp(cls, L"#32770") == 0 && wcscmp(title, L"PULSEGRID") == 0) {
    *(HWND*)found = window;
    return FALSE;
  }
  return TRUE;
}

static int Refused(const char* name) {
  HWND box = NULL, gauge = NULL;
  for (int i = 0; i < 600 && !box; ++i) {
    EnumWindows(FindBox, (LPARAM)&box);
    if (!box) Sleep(100);
  }
  if (!box) FAIL("no error box captioned PULSEGRID");
  for (int i = 0; i < 300 && !gauge; ++i) {
    EnumWindows(FindHiddenGauge, (LPARAM)&gauge);
    if (!gauge) Sleep(100);
  }
  if (!gauge) FAIL("no window titled PULSEGRID with the gauge's tree behind the error box");
  IAccessible* client = Client(gauge);
  TItem items[16];
  const int count = Children(client, items);
  const TItem* item = Named(items, count, name);
  if (!item) FAIL("no child named \"%s\"", name);
  const HRESULT hr = IAccessible_accDoDefaultAction(client, Child(item->id));
  if (SUCCEEDED(hr)) FAIL("\"%s\" was pressed while the error box is open (0x%08lx)", name, (unsigned long)hr);
  IAccessible_Release(client);
  if (!IsWindow(box) || !IsWindowVisible(box)) FAIL("the error box went as \"%s\" was pressed", name);
  Say(stdout, "refused \"%s\" while the box is open: 0x%08lx\n", name, (unsigned long)hr);
  return 0;
}

/* ---- the focus as the window comes to the front and as Tab moves it */
static LONG LastFocus = -1;
static int FocusEvents;

static void CALLBACK OnFocus(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                             DWORD time) {
  (void)hook, (void)event, (void)window, (void)thread, (void)time;
  if (object != OBJID_CLIENT) return;
  LastFocus = child;
  ++FocusEvents;
}

static void WaitFocus(IAccessible* client, LONG want, DWORD ms, const char* after) {
  const DWORD end = GetTickCount() + ms;
  while ((LONG)(end - GetTickCount()) > 0 && LastFocus != want) {
    MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  if (LastFocus != want) FAIL("after %s the focus event named child %ld, not %ld", after, LastFocus, want);
  VARIANT focus;
  VariantInit(&focus);
  if (IAccessible_get_accFocus(client, &focus) != S_OK || focus.vt != VT_I4 || focus.lVal != want)
    FAIL("after %s get_accFocus gives %ld, not %ld", after, focus.vt == VT_I4 ? focus.lVal : -1L, want);
  TItem item;
  Describe(client, want, &item);
  if (!(item.state & STATE_SYSTEM_FOCUSED)) FAIL("after %s \"%s\" is not focused", after, item.name);
  Say(stdout, "focus: after %s, \"%s\" (child %ld)\n", after, item.name, want);
}

static void Key(WORD key, int shift) {
  INPUT in[4];
  int n = 0;
  memset(in, 0, sizeof in);
  if (shift) in[n].type = INPUT_KEYBOARD, in[n++].ki.wVk = VK_SHIFT;
  in[n].type = INPUT_KEYBOARD, in[n++].ki.wVk = key;
  in[n].type = INPUT_KEYBOARD, in[n].ki.wVk = key, in[n++].ki.dwFlags = KEYEVENTF_KEYUP;
  if (shift) in[n].type = INPUT_KEYBOARD, in[n].ki.wVk = VK_SHIFT, in[n++].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput((UINT)n, in, sizeof in[0]);
}

static int Focus(int seconds) {
  HWND gauge = Gauge();
  IAccessible* client = Client(gauge);
  DWORD process = 0;
  GetWindowThreadProcessId(gauge, &process);
  HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, NULL, OnFocus, process, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) FAIL("SetWinEventHook failed");
  /* A window of our own in front first, so that the gauge is activated anew. */
  HWND own = CreateWindowExW(0, L"STATIC", L"winreader", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
  SetForegroundWindow(own);
  Sleep(200);
  SetForegroundWindow(gauge);
  const DWORD ms = (DWORD)seconds * 1000;
  WaitFocus(client, 1, ms, "the gauge came to the front");
  Key(VK_TAB, 0);
  WaitFocus(client, 2, ms, "Tab");
  Key(VK_TAB, 1);
  WaitFocus(client, 1, ms, "Shift+Tab");
  UnhookWinEvent(hook);
  DestroyWindow(own);
  IAccessible_Release(client);
  return 0;
}

int main(int argc, char** argv) {
  /* As a screen reader is: the screen's own pixels, whatever its resolution. */
  SetProcessDPIAware();
  CoInitialize(NULL);
  if (argc == 5 && strcmp(argv[1], "tree") == 0) {
    Scale = atoi(argv[4]);
    return Tree(atol(argv[2]), atol(argv[3]));
  }
  if (argc == 3 && strcmp(argv[1], "value") == 0) return Value(atoi(argv[2]));
  if (argc == 5 && strcmp(argv[1], "moved") == 0) return Moved(atol(argv[2]), atol(argv[3]), atoi(argv[4]));
  if (argc == 3 && strcmp(argv[1], "press") == 0) return Press(argv[2]);
  if (argc == 3 && strcmp(argv[1], "refused") == 0) return Refused(argv[2]);
  if (argc == 3 && strcmp(argv[1], "focus") == 0) return Focus(atoi(argv[2]));
  fprintf(stderr, "usage: winreader tree X Y SCALE | winreader value SECONDS | winreader moved X Y SECONDS |"
                  " winreader press NAME | winreader refused NAME | winreader focus SECONDS\n");
  return 2;
}
