/*
 * Answers a screen reader's questions about the window through MSAA, reading the toolkit's tree at
 * the moment of each call. A WM_GETOBJECT for the client area reaches GetObject, which loads the
 * libraries, starts COM and creates one client object that is kept for later requests. A reader's
 * call then goes through Find, which turns a child id into a toolkit item or an error before the
 * tree is touched. Presses travel back as a posted message that ends in DoAction, and Changed
 * sends events out. Server and client each hold a pointer to the source, so a change of source
 * must first disconnect the client.
 */
#include "win32/Accessible.h"

#include <cstring>
#include <string>
#include <vector>

#include "SharedLibrary.h"
#include "win32/Text.h"

namespace plat::win32 {

namespace {

// Differs from AccessibleWindow, which stands for the client area itself; Find turns this value
// into E_INVALIDARG.
constexpr int NoItem = AccessibleNothing;

// COM and MSAA's libraries, loaded when the first reader asks: a desktop without one never
// maps them. Only the calls used here. Null when any of them is missing; then readers get the
// system's default answer. COM, once started, stays for the process.
struct TOle {
  TOle() {
    FCom.Resolve("CoInitializeEx", CoInitializeEx);
    FCom.Resolve("CoUninitialize", CoUninitialize);
    FCom.Resolve("CoDisconnectObject", CoDisconnectObject);
    FMsaa.Resolve("LresultFromObject", LresultFromObject);
    FMsaa.Resolve("AccessibleObjectFromWindow", AccessibleObjectFromWindow);
    FAutomation.Resolve("SysAllocStringLen", SysAllocStringLen);
  }
  bool Loaded() const { return FCom.Loaded() && FAutomation.Loaded() && FMsaa.Loaded(); }

 private:
  // All members are initialised before the constructor's body runs, so the null defaults of the
  // pointers below cannot overwrite what Resolve has stored.
  TSharedLibrary FCom{"ole32.dll"}, FAutomation{"oleaut32.dll"}, FMsaa{"oleacc.dll"};

 public:
  HRESULT(WINAPI* CoInitializeEx)(LPVOID, DWORD) = nullptr;
  void(WINAPI* CoUninitialize)() = nullptr;
  HRESULT(WINAPI* CoDisconnectObject)(LPUNKNOWN, DWORD) = nullptr;
  LRESULT(WINAPI* LresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
  HRESULT(WINAPI* AccessibleObjectFromWindow)(HWND, DWORD, REFIID, void**) = nullptr;
  BSTR(WINAPI* SysAllocStringLen)(const OLECHAR*, UINT) = nullptr;
};

// GetObject is the one caller that tests for null. The others use the result directly, because
// they run only when a client exists or COM was started, and both need GetObject to have got the
// libraries first.
const TOle* Ole() { return KeepLibrary<TOle>(); }

// The length is passed explicitly, so the string is not cut at an embedded zero. The result
// belongs to the reader, who frees it; null means memory ran out, which Text reports as
// E_OUTOFMEMORY.
BSTR NewBstr(const std::string& text) {
  const std::wstring wide = Utf8ToWide(text);
  return Ole()->SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Overwrites the bytes instead of calling VariantClear: an out parameter may arrive uninitialised,
// and VariantClear would try to free whatever its garbage seemed to hold.
void Clear(VARIANT* out) {
  std::memset(out, 0, sizeof *out);
  out->vt = VT_EMPTY;
}

void SetLong(VARIANT* out, LONG value) {
  Clear(out);
  out->vt = VT_I4;
  out->lVal = value;
}

LONG RoleOf(TAccessibleRole role) {
  switch (role) {
    case arProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
    case arPicture: return ROLE_SYSTEM_GRAPHIC;
    case arButton: return ROLE_SYSTEM_PUSHBUTTON;
    case arText: return ROLE_SYSTEM_STATICTEXT;
  }
  // Reached when the value is none of the four cases; such an item is read as plain text.
  return ROLE_SYSTEM_STATICTEXT;
}

}  // namespace

// The toolkit's number goes out unchanged as an MSAA child id, so the two numberings must agree
// that 0 is the window itself; the assert pins MSAA's side of that.
LONG AccessibleChildId(const IAccessibleSource& source, int id) {
  static_assert(CHILDID_SELF == 0);
  return AccessibleChildNumber(source, id);
}

// The client area's IAccessible. Its calls arrive on the GUI thread, from the message loop
// (COM's single-threaded apartment), so the toolkit is read in place.
class TAccessibleClient final : public IAccessible {
 public:
  // The source is borrowed, not owned: it has to stay alive until Disconnect is called.
  TAccessibleClient(HWND window, IAccessibleSource& source) : FWindow(window), FSource(&source) {}
  TAccessibleClient(const TAccessibleClient&) = delete;
  TAccessibleClient& operator=(const TAccessibleClient&) = delete;

  // The tree has gone; a reader still holding the object hears that it is gone.
  void Disconnect() { FSource = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // The three interfaces form a single inheritance chain, so one pointer serves for each of
    // them. The reference added here is the caller's to release.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_IAccessible)) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&FReferences)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&FReferences);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: readers use the IAccessible methods themselves, never late binding.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!FSource) return RPC_E_DISCONNECTED;
    // The window's own object, which the system makes.
    return Ole()->AccessibleObjectFromWindow(FWindow, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                      reinterpret_cast<void**>(parent));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    if (!FSource) return RPC_E_DISCONNECTED;
    *count = static_cast<LONG>(ShownAccessibles(*FSource).size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // With three items showing, ids 1 to 3 give S_FALSE and a null pointer, which tells the reader
    // to go on asking this object with the id. Id 0 is the client itself, not a child, and is
    // refused.
    int item = NoItem;
    const HRESULT found = Find(child, item);
    if (found != S_OK) return found;
    // Simple elements: the parent answers for them.
    return item == AccessibleWindow ? E_INVALIDARG : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    // The lambda runs after Find has succeeded, so FSource is not null inside it; the same holds
    // for the other lambdas given to Text and Number.
    return Text(child, name, [this](int item) {
      return item == AccessibleWindow ? FSource->AccessibleTitle() : FSource->AccessibleItem(item).Name;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Text(child, value, [this](int item) {
      return item == AccessibleWindow ? std::string() : FSource->AccessibleItem(item).ValueText;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* out) override { return Nothing(child, out); }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    return Number(child, role, [this](int item) {
      return item == AccessibleWindow ? ROLE_SYSTEM_CLIENT : RoleOf(FSource->AccessibleItem(item).Role);
    });
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return Number(child, state, [this](int item) {
      // Items that are hidden have no child id, so invisibility is decided by the window alone:
      // hidden or minimised, it marks every element. In a visible window, a focused, focusable
      // item with an action gets 0x100000 | 0x4 = 0x100004.
      LONG bits = IsWindowVisible(FWindow) && !IsIconic(FWindow) ? 0 : STATE_SYSTEM_INVISIBLE;
      if (item == AccessibleWindow) return bits | STATE_SYSTEM_FOCUSABLE;
      const TAccessibleItem described = FSource->AccessibleItem(item);
      if (!described.HasAction) bits |= STATE_SYSTEM_READONLY;
      if (described.Focusable) bits |= STATE_SYSTEM_FOCUSABLE;
      if (described.Focused) bits |= STATE_SYSTEM_FOCUSED;
      return bits;
    });
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return Nothing(child, out); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    if (topic) *topic = 0;
    return Nothing(child, file);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override { return Nothing(child, out); }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    Clear(focus);
    if (!FSource) return RPC_E_DISCONNECTED;
    // While the window is inactive the answer stays VT_EMPTY, so a reader does not take the
    // toolkit's remembered focus for the real keyboard focus.
    if (!FSource->AccessibleActive()) return S_FALSE;
    SetLong(focus, AccessibleChildId(*FSource, FSource->AccessibleFocus()));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override { return Empty(selection); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    // Depends on HasAction but not on AccessibleCanAct, so an item can report "Press" and
    // accDoDefaultAction still answer E_FAIL at that moment.
    return Text(child, action, [this](int item) {
      return item != AccessibleWindow && FSource->AccessibleItem(item).HasAction ? std::string("Press") : std::string();
    });
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT child) override {
    int item = NoItem;
    // The id is checked first, so a reader with a bad id or a vanished tree hears that rather than
    // that selection is unsupported.
    const HRESULT found = Find(child, item);
    return found != S_OK ? found : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    int item = NoItem;
    const HRESULT found = Find(child, item);
    if (found != S_OK) return found;
    // Bounds are in client coordinates and only the corner needs converting. With the client area
    // at screen (300, 200), a box from (10, 20) to (110, 50) is reported as left 310, top 220,
    // width 100, height 30.
    const TRect box = item == AccessibleWindow ? ClientRect() : FSource->AccessibleItem(item).Bounds;
    POINT origin{box.Left, box.Top};
    ClientToScreen(FWindow, &origin);
    *left = origin.x;
    *top = origin.y;
    *width = box.Width();
    *height = box.Height();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    Clear(end);
    int item = NoItem;
    const HRESULT found = Find(start, item);
    if (found != S_OK) return found;
    const std::vector<int> shown = ShownAccessibles(*FSource);
    const bool self = item == AccessibleWindow;
    // AccessibleWindow doubles as "nowhere to go" and ends in S_FALSE with an empty result. First
    // and last child work from the client alone, siblings from items alone. If the showing items
    // are 7, 3, 9, the last child is item 9, but the reader is given its place, 3.
    int to = AccessibleWindow;
    switch (direction) {
      case NAVDIR_FIRSTCHILD: to = self && !shown.empty() ? shown.front() : AccessibleWindow; break;
      case NAVDIR_LASTCHILD: to = self && !shown.empty() ? shown.back() : AccessibleWindow; break;
      // The items form one list without rows or columns, so down and right both mean next, as up
      // and left mean previous.
      case NAVDIR_NEXT: case NAVDIR_DOWN: case NAVDIR_RIGHT: to = self ? AccessibleWindow : AccessibleSibling(*FSource, item, 1); break;
      case NAVDIR_PREVIOUS: case NAVDIR_UP: case NAVDIR_LEFT: to = self ? AccessibleWindow : AccessibleSibling(*FSource, item, -1); break;
      default: return E_INVALIDARG;
    }
    if (to == AccessibleWindow) return S_FALSE;
    SetLong(end, AccessibleChildId(*FSource, to));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG screenX, LONG screenY, VARIANT* at) override {
    if (!at) return E_POINTER;
    Clear(at);
    if (!FSource) return RPC_E_DISCONNECTED;
    POINT point{screenX, screenY};
    ScreenToClient(FWindow, &point);
    // The test needs client coordinates, hence the conversion before it. A point on the caption or
    // border is outside and gives S_FALSE.
    if (!ClientRect().Contains(point.x, point.y)) return S_FALSE;
    SetLong(at, AccessibleChildId(*FSource, FSource->AccessibleAt(point.x, point.y)));
    return S_OK;
  }
  // S_OK means the press was queued, not that it has been done. The message carries the toolkit's
  // id rather than the child number, because child numbers shift when items appear or vanish
  // before the message is handled.
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    int item = NoItem;
    const HRESULT found = Find(child, item);
    if (found != S_OK) return found;
    if (item == AccessibleWindow || !FSource->AccessibleItem(item).HasAction) return DISP_E_MEMBERNOTFOUND;
    // Refused while a click would be: a modal box or the menu open, or a close under way.
    if (!FSource->AccessibleCanAct(item)) return E_FAIL;
    // Answered first: a close ends the program, which must not happen inside the reader's call.
    return PostMessageW(FWindow, TAccessibleServer::WmAction, static_cast<WPARAM>(item), 0) ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

 private:
  // Private, so that outside code cannot delete the object while a reader still holds a reference;
  // Release is the way it ends.
  ~TAccessibleClient() = default;

  TRect ClientRect() const {
    RECT r{};
    GetClientRect(FWindow, &r);
    return {r.left, r.top, r.right, r.bottom};
  }
  // The item a child id names: AccessibleWindow for the client itself, NoItem for none.
  int ItemOf(const VARIANT& child) const {
    // Any other variant type, VT_EMPTY included, names no item. FSource is used unchecked here, so
    // callers must come through Find.
    if (child.vt != VT_I4) return NoItem;
    return AccessibleOfChildNumber(*FSource, static_cast<int>(child.lVal));
  }
  // The item a child id names, or why there is none.
  HRESULT Find(const VARIANT& child, int& item) const {
    // Comes before the lookup because ItemOf reads the tree. Each method that takes a child id
    // relies on this check before using FSource.
    if (!FSource) return RPC_E_DISCONNECTED;
    item = ItemOf(child);
    return item == NoItem ? E_INVALIDARG : S_OK;
  }
  // Clears the result before anything can fail, so a reader never sees a stale pointer. An empty
  // text becomes S_FALSE with null, not an empty string.
  template <typename TSay>
  HRESULT Text(const VARIANT& child, BSTR* out, TSay say) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    int item = NoItem;
    const HRESULT found = Find(child, item);
    if (found != S_OK) return found;
    const std::string text = say(item);
    if (text.empty()) return S_FALSE;
    *out = NewBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  template <typename TSay>
  HRESULT Number(const VARIANT& child, VARIANT* out, TSay say) const {
    if (!out) return E_POINTER;
    Clear(out);
    int item = NoItem;
    const HRESULT found = Find(child, item);
    if (found != S_OK) return found;
    SetLong(out, say(item));
    return S_OK;
  }
  // For properties no element has. The id is still checked, so a bad one gives E_INVALIDARG
  // instead of S_FALSE.
  HRESULT Nothing(const VARIANT& child, BSTR* out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    int item = NoItem;
    const HRESULT found = Find(child, item);
    return found != S_OK ? found : S_FALSE;
  }
  HRESULT Empty(VARIANT* out) const {
    if (!out) return E_POINTER;
    Clear(out);
    return FSource ? S_FALSE : RPC_E_DISCONNECTED;
  }

  HWND FWindow;
  IAccessibleSource* FSource;
  // Starts at 1 for the reference the server holds, which TAccessibleServer::Disconnect gives up.
  LONG FReferences = 1;
};

TAccessibleServer::~TAccessibleServer() {
  // Must precede CoUninitialize, since cutting off the readers still needs COM running on this
  // thread.
  Disconnect();
  if (FComStarted) Ole()->CoUninitialize();
}

void TAccessibleServer::SetSource(IAccessibleSource* source) {
  // Setting the same source again keeps the client and its readers. A different one drops the
  // client, and the next GetObject makes a new one for the new tree.
  if (source == FSource) return;
  Disconnect();
  FSource = source;
}

void TAccessibleServer::Disconnect() {
  if (!FClient) return;
  // The source is cleared first, so that a call arriving during the next steps gets
  // RPC_E_DISCONNECTED. An object still referenced elsewhere outlives our Release and keeps giving
  // that answer.
  FClient->Disconnect();
  // Readers' proxies are cut off at once, rather than calling into a tree that is gone.
  Ole()->CoDisconnectObject(FClient, 0);
  FClient->Release();
  FClient = nullptr;
}

LRESULT TAccessibleServer::GetObject(WPARAM wParam, LPARAM lParam) {
  // The object id comes as a 32-bit value, sign-extended or not on 64-bit systems.
  const auto object = static_cast<LONG>(static_cast<DWORD>(lParam));
  // OBJID_CLIENT is -4: both 0x00000000FFFFFFFC and 0xFFFFFFFFFFFFFFFC are cut to 0xFFFFFFFC above
  // and so match. The libraries are not loaded for other objects or without a source.
  const TOle* ole = object == OBJID_CLIENT && FSource ? Ole() : nullptr;
  if (!ole) return DefWindowProcW(FWindow, WM_GETOBJECT, wParam, lParam);
  if (!FComStarted) {
    // RPC_E_CHANGED_MODE means the thread already runs COM in another mode. The request goes on,
    // but FComStarted stays false, because a failed start must not be paired with CoUninitialize.
    const HRESULT started = ole->CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already started on this thread; that start still wants its CoUninitialize.
    if (started == S_OK || started == S_FALSE) FComStarted = true;
    else if (started != RPC_E_CHANGED_MODE) return DefWindowProcW(FWindow, WM_GETOBJECT, wParam, lParam);
  }
  if (!FClient) FClient = new TAccessibleClient(FWindow, *FSource);
  const LRESULT answer = ole->LresultFromObject(IID_IAccessible, wParam, FClient);
  // A failure comes back as a negative HRESULT: the system's own answer is better than none.
  return answer < 0 ? DefWindowProcW(FWindow, WM_GETOBJECT, wParam, lParam) : answer;
}

void TAccessibleServer::Changed(int id, TAccessibleChange change) const {
  if (!FSource) return;
  // The window is tested first, so AccessibleItem is not asked about an id that is no item.
  const bool showing = id == AccessibleWindow || FSource->AccessibleItem(id).Showing;
  // A hidden item is not a child: only its going is told.
  if (!showing && change != acShowing) return;
  DWORD event = 0;
  switch (change) {
    case acValue: event = EVENT_OBJECT_VALUECHANGE; break;
    case acName: event = EVENT_OBJECT_NAMECHANGE; break;
    case acShowing: event = showing ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE; break;
    case acBounds: event = EVENT_OBJECT_LOCATIONCHANGE; break;
    // The system tells of the window coming to the front; the focus within it is ours.
    case acFocus: event = EVENT_OBJECT_FOCUS; break;
    case acActive: return;
  }
  // Names the same OBJID_CLIENT that GetObject answers for, so a reader following up the event
  // reaches our client object.
  NotifyWinEvent(event, FWindow, OBJID_CLIENT, AccessibleChildId(*FSource, id));
}

void TAccessibleServer::DoAction(WPARAM id) {
  // The source may have been cleared while the message was queued; the press is then dropped.
  if (FSource) FSource->AccessibleAction(static_cast<int>(id));
}

}  // namespace plat::win32
