/* wintool: looks at the gauge's windows from inside Wine, where X tools cannot see Windows
 * state. Prints UTF-8 to standard output.
 *   wintool box SECONDS   waits for the message box captioned PULSEGRID, prints its texts one
 *                         a line, then presses its OK button; 1 when none came
 *   wintool menu SECONDS  waits for a popup menu, prints its place and size "x y w h"
 *   wintool topmost       prints "topmost" or "normal" for the 274 x 112 window titled
 *                         PULSEGRID; 1 when there is none
 *   wintool windows       prints the visible top-level windows, "class: title" a line */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static void PrintLine(const wchar_t* text) {
  char utf8[8192];
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8 - 1, NULL, NULL);
  if (n <= 0) return;
  utf8[n - 1] = '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8, (DWORD)n, &written, NULL);
}

static BOOL IsNamed(HWND window, const wchar_t* className) {
  wchar_t title[64] = L"", cls[64] = L"";
  GetWindowTextW(window, title, 64);
  GetClassNameW(window, cls, 64);
  return wcscmp(title, L"PULSEGRID") == 0 && (!className || wcscmp(cls, className) == 0);
}

static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && IsNamed(window, L"#32770")) {
    *(HWND*)found = window;
    return FALSE;
  }
  return TRUE;
}

static BOOL CALLBACK FindMenu(HWND window, LPARAM found) {
  wchar_t cls[64] = L"";
  GetClassNameW(window, cls, 64);
  if (IsWindowVisible(window) && wcscmp(cls, L"#32768") == 0) {
    *(HWND*)found = window;
    return FALSE;
  }
  return TRUE;
}

static BOOL CALLBACK PrintStatic(HWND child, LPARAM unused) {
  (void)unused;
  wchar_t cls[64] = L"", text[2048] = L"";
  GetClassNameW(child, cls, 64);
  if (_wcsicmp(cls, L"Static") == 0 && GetWindowTextW(child, text, 2048) > 0) PrintLine(text);
  return TRUE;
}

static BOOL CALLBACK PrintVisible(HWND window, LPARAM unused) {
  (void)unused;
  wchar_t cls[64] = L"", title[128] = L"", line[256];
  if (!IsWindowVisible(window)) return TRUE;
  GetClassNameW(window, cls, 64);
  GetWindowTextW(window, title, 128);
  swprintf(line, 256, L"%ls: %ls", cls, title);
  PrintLine(line);
  return TRUE;
}

static BOOL CALLBACK FindGauge(HWND window, LPARAM found) {
  RECT r;
  if (IsNamed(window, NULL) && GetWindowRect(window, &r) && r.right - r.left == 274 && r.bottom - r.top == 112) {
    *(HWND*)found = window;
    return FALSE;
  }
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "box") == 0) {
    const DWORD end = GetTickCount() + (DWORD)atoi(argv[2]) * 1000;
    HWND box = NULL;
    while (!box && (LONG)(end - GetTickCount()) > 0) {
      EnumWindows(FindBox, (LPARAM)&box);
      if (!box) Sleep(100);
    }
    if (!box) return 1;
    EnumChildWindows(box, PrintStatic, 0);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "menu") == 0) {
    const DWORD end = GetTickCount() + (DWORD)atoi(argv[2]) * 1000;
    HWND menu = NULL;
    RECT r;
    while (!menu && (LONG)(end - GetTickCount()) > 0) {
      EnumWindows(FindMenu, (LPARAM)&menu);
      if (!menu) Sleep(100);
    }
    if (!menu || !GetWindowRect(menu, &r)) return 1;
    wchar_t line[64];
    swprintf(line, 64, L"%ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
    PrintLine(line);
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "topmost") == 0) {
    HWND gauge = NULL;
    EnumWindows(FindGauge, (LPARAM)&gauge);
    if (!gauge) return 1;
    PrintLine(GetWindowLongW(gauge, GWL_EXSTYLE) & WS_EX_TOPMOST ? L"topmost" : L"normal");
    return 0;
  }
  if (argc == 2 && strcmp(argv[1], "windows") == 0) {
    EnumWindows(PrintVisible, 0);
    return 0;
  }
  fprintf(stderr, "usage: wintool box SECONDS | wintool menu SECONDS | wintool topmost | wintool windows\n");
  return 2;
}
