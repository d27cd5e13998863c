/*
 * Publishes the gauge's accessible tree on a D-Bus connection and tells listeners how it changes.
 * Incoming calls are matched to a node number by their path, answered from FTree and sent back by
 * HandleAccessible. In the other direction SetWindow, SetMenu and Changed compare the new state
 * with what listeners last heard and pass the difference to Emit, but only once the bus has given
 * the connection a unique name. Button and menu actions are posted to the loop instead of running
 * inside the call that asks for them. Key events wait in a queue with at most one question to the
 * registry out at a time.
 */
#include "x11/AtspiBridge.h"

#include <algorithm>
#include <exception>

namespace plat::x11 {

namespace {

using atspi::Accessible;
using atspi::Action;
using atspi::Application;
using atspi::Component;
using atspi::Properties;
constexpr const char* ValueInterface = atspi::Value;
constexpr const char* Registry = "org.a11y.atspi.Registry";
constexpr const char* EventWindow = "org.a11y.atspi.Event.Window";
constexpr const char* CachePath = "/org/a11y/atspi/cache";
constexpr const char* Failed = "org.freedesktop.DBus.Error.Failed";
// The registry answers at once; a registry that does not is as good as none.
constexpr int EmbedTimeoutMs = 5000;
// The one action of a button or menu item.
constexpr const char* ActionName = "click";

std::vector<const char*> PropertyNames(const std::string& interface) {
  if (interface == Accessible)
    return {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "HelpText"};
  if (interface == Application) return {"ToolkitName", "Version", "AtspiVersion", "Id"};
  if (interface == ValueInterface) return {"MinimumValue", "MaximumValue", "MinimumIncrement", "CurrentValue", "Text"};
  if (interface == Action) return {"NActions"};
  return {};
}

// libdbus returns null for a header field that the message lacks, and a std::string must not be
// built from null. The interface of a method call is such an optional field.
std::string Text(const char* text) { return text ? text : ""; }

}  // namespace

// Each callback moves into a closure that holds nothing of this object, so it can still run after
// the bridge is gone. A key whose question is out is among them, since it leaves the queue only on
// the reply.
TAtspiBridge::~TAtspiBridge() {
  // Keys still on their way to the registry go to the window as if no reader took them.
  for (TPendingKey& key : FKeys) FLoop.Post([done = std::move(key.Done)] { done(false); });
}

// When the connection does not open, no handler is installed, so the owner has to check Open()
// before keeping the bridge.
TAtspiBridge::TAtspiBridge(const TDBusLibrary& dbus, IFdLoop& loop, const std::string& address)
    : FConnection(std::make_unique<TDBusConnection>(dbus, loop, address)), FLoop(loop) {
  if (!FConnection->Open()) return;
  FConnection->Serve(TAtspiTree::PathPrefix, true, [this](DBusMessage* call) { return HandleAccessible(call); });
  FConnection->Serve(CachePath, false, [this](DBusMessage* call) { return HandleCache(call); });
  // Embed sends a reference that contains our unique name, so it has to wait until the bus has
  // given us one.
  FConnection->SetOnReady([this] { Embed(); });
}

// Gives the registry a reference to our root object and keeps the reference it answers with as the
// root's parent. Until that answer the parent is an empty name and the null path.
void TAtspiBridge::Embed() {
  TDBusMessage embed = FConnection->MethodCall(Registry, TAtspiTree::RootPath, "org.a11y.atspi.Socket", "Embed");
  if (!embed) return;
  TDBusWriter args(FConnection->DBus(), embed.Get());
  WriteRef(args, TAtspiTree::NodeApp);
  if (!args.Ok()) return;
  FConnection->Call(
      embed,
      [this](DBusMessage* reply) {
        const TDBusLibrary& dbus = FConnection->DBus();
        // A registry that refuses leaves us unlisted, which is all a missing one would.
        if (!reply || dbus.message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN) return;
        // The answer is one structure of bus name and object path, so the reader steps into it and
        // takes the two in that order.
        TDBusReader parent = TDBusReader(dbus, reply).Recurse();
        FParentName = parent.String();
        parent.Next();
        FParentPath = parent.String();
        // An empty string is not a valid D-Bus object path, and the Parent property later writes
        // this field as one.
        if (FParentPath.empty()) FParentPath = TAtspiTree::NullPath;
        // A window that was already active when we joined is announced now, as a reader that
        // was listening would have heard it.
        if (IAccessibleSource* source = FTree.Source(); source && source->AccessibleActive()) {
          // The window goes first, so that a reader follows this application before it hears which
          // item has the focus.
          Changed(AccessibleWindow, acActive);
          Changed(source->AccessibleFocus(), acFocus);
        }
      },
      EmbedTimeoutMs);
}

// Only a window coming or going is announced; replacing one by another sends nothing. FShown is
// refreshed even before the bus is ready, so that later comparisons start from the right list.
void TAtspiBridge::SetWindow(IAtspiWindow* window, IAccessibleSource* source) {
  const bool had = FTree.Source() != nullptr;
  FTree.SetWindow(window, source);
  FShown = source ? ShownAccessibles(*source) : std::vector<int>{};
  if (Ready() && had != (source != nullptr)) ChildrenChanged(TAtspiTree::NodeApp, TAtspiTree::NodeFrame, 0, source);
}

void TAtspiBridge::SetMenu(IAtspiMenu* menu) {
  const bool had = FTree.Menu() != nullptr;
  FTree.SetMenu(menu);
  // Raised on every call, also when one menu replaces another, so that a choice posted for the
  // earlier menu finds a different number and does nothing.
  ++FMenuGeneration;
  if (!Ready() || had == (menu != nullptr)) return;
  // The menu follows the frame among the application's children: index 1 when there is a window, 0
  // when there is none.
  const int index = FTree.Source() ? 1 : 0;
  ChildrenChanged(TAtspiTree::NodeApp, TAtspiTree::NodeMenu, index, menu != nullptr);
  if (menu)
    Emit(TAtspiTree::NodeMenu, "StateChanged", "showing", 1, "i", [](TDBusWriter& out) { out.Int32(0); });
}

// The new state travels in the signal's first number as 1 or 0. The variant has to be there for
// the event's format and just carries a 0.
void TAtspiBridge::StateChanged(int node, const char* state, bool on) {
  Emit(node, "StateChanged", state, on ? 1 : 0, "i", [](TDBusWriter& out) { out.Int32(0); });
}

// Window state, focus and visibility each need their own comparison with what was heard before and
// return early. The remaining kinds need only an item that exists, and are sent by the switch at
// the end.
void TAtspiBridge::Changed(int id, TAccessibleChange change) {
  IAccessibleSource* source = FTree.Source();
  if (!source) return;
  if (id == AccessibleWindow && (change == acShowing || change == acActive)) {
    if (!Ready()) return;
    const uint32_t states = FTree.States(TAtspiTree::NodeFrame).first;
    if (change == acShowing) {
      // Bit 25 of the low word is the showing state, so a word of 0x02000000 gives 1. The visible
      // state is not looked up but follows the same bit.
      const bool showing = (states >> 25) & 1;
      StateChanged(TAtspiTree::NodeFrame, "showing", showing);
      StateChanged(TAtspiTree::NodeFrame, "visible", showing);
      return;
    }
    // What toolkits send when a window gains or loses the keyboard: the window event that
    // tells a reader which application to follow, and the state it reads back.
    const bool active = source->AccessibleActive();
    // The lambda may hold this local by reference because Emit runs it before returning.
    const std::string title = FTree.Name(TAtspiTree::NodeFrame);
    Emit(TAtspiTree::NodeFrame, active ? "Activate" : "Deactivate", "", 0, "s",
         [&title](TDBusWriter& out) { out.String(title); }, EventWindow);
    StateChanged(TAtspiTree::NodeFrame, "active", active);
    // An inactive window has no focused item. Going back to AccessibleWindow also lets the same
    // item be announced again when the window is next active; otherwise the focus branch would
    // drop it as already heard.
    if (!active && FFocusHeard != AccessibleWindow) {
      if (FTree.Exists(FFocusHeard)) StateChanged(FFocusHeard, "focused", false);
      FFocusHeard = AccessibleWindow;
    }
    return;
  }
  if (change == acFocus) {
    // A repeated report for the item listeners already know about stops here, so callers may
    // report the focus more than once.
    if (!Ready() || id == FFocusHeard || !FTree.Exists(id)) return;
    // The old item loses the focus before the new one gains it, so listeners do not hear of two
    // focused items. AccessibleWindow stands for no item heard, and no loss is sent for it.
    if (FFocusHeard != AccessibleWindow && FTree.Exists(FFocusHeard)) StateChanged(FFocusHeard, "focused", false);
    FFocusHeard = id;
    StateChanged(id, "focused", true);
    return;
  }
  if (change == acShowing) {
    std::vector<int> shown = ShownAccessibles(*source);
    // After the swap shown holds the old list and FShown the new one. This comes before the Ready
    // test so that the list stays current while nothing can be sent.
    std::swap(shown, FShown);
    const auto before = std::find(shown.begin(), shown.end(), id);
    const auto now = std::find(FShown.begin(), FShown.end(), id);
    const bool wasShowing = before != shown.end(), isShowing = now != FShown.end();
    if (!Ready() || wasShowing == isShowing) return;
    // An added child is counted in the new list, a removed one in the old list, where it still has
    // a place. If {1, 2, 3} becomes {1, 3}, item 2 is reported as removed from index 1.
    const int index = static_cast<int>(isShowing ? now - FShown.begin() : before - shown.begin());
    ChildrenChanged(TAtspiTree::NodeFrame, id, index, isShowing);
    for (const char* state : {"showing", "visible"})
      Emit(id, "StateChanged", state, isShowing ? 1 : 0, "i", [](TDBusWriter& out) { out.Int32(0); });
    return;
  }
  if (!Ready() || !FTree.Exists(id)) return;
  switch (change) {
    case acValue: {
      const int value = FTree.Value(id);
      // A negative number is not announced. The range that WriteProperty gives for the same value
      // is 0 to 100.
      if (value < 0) return;
      Emit(id, "PropertyChange", "accessible-value", 0, "d", [value](TDBusWriter& out) { out.Double(value); });
      break;
    }
    case acName: {
      const std::string name = FTree.Name(id);
      Emit(id, "PropertyChange", "accessible-name", 0, "s", [&name](TDBusWriter& out) { out.String(name); });
      break;
    }
    case acBounds: {
      // The event carries left, top, width and height in screen coordinates, not the right and
      // bottom edges.
      const TRect bounds = FTree.Extents(id, TAtspiTree::ctScreen);
      Emit(id, "BoundsChanged", "", 0, "(iiii)", [&bounds](TDBusWriter& out) {
        out.Open(DBUS_TYPE_STRUCT).Int32(bounds.Left).Int32(bounds.Top).Int32(bounds.Width()).Int32(bounds.Height());
        out.Close();
      });
      break;
    }
    // Showing and focus changes have returned above. An active change gets this far only with an
    // id other than the window's, and sends nothing.
    case acShowing:
    case acFocus:
    case acActive: break;
  }
}

// WriteRef makes the reference from the node number alone, so a child that has already left the
// tree can still be named in its removal.
void TAtspiBridge::ChildrenChanged(int parent, int child, int index, bool added) {
  Emit(parent, "ChildrenChanged", added ? "add" : "remove", index, "(so)",
       [this, child](TDBusWriter& out) { WriteRef(out, child); });
}

// Sends one event. The data callback must write exactly one value of the type dataSignature names,
// because it fills a variant opened with that signature. It runs before Emit returns, so it may
// refer to the caller's locals.
void TAtspiBridge::Emit(int node, const char* signal, const char* detail, int detail1, const char* dataSignature,
                        const std::function<void(TDBusWriter&)>& data, const char* interface) {
  const TDBusMessage message = FConnection->Signal(TAtspiTree::Path(node), interface, signal);
  if (!message) return;
  TDBusWriter out(FConnection->DBus(), message.Get());
  // The body is the detail, two numbers, the variant and a dictionary. An item that starts showing
  // gives "showing", 1, 0, a variant with 0 and an empty dictionary; the second number is 0 for
  // all events.
  out.String(detail).Int32(detail1).Int32(0).Open(DBUS_TYPE_VARIANT, dataSignature);
  data(out);
  out.Close().Open(DBUS_TYPE_ARRAY, "{sv}").Close();
  // A message that could not be written in full is dropped instead of going out cut short.
  if (out.Ok()) FConnection->Send(message);
}

void TAtspiBridge::WriteRef(TDBusWriter& out, int node) const {
  // NodeNone goes out with an empty bus name, which tells a reader that there is no such object.
  // Its parent and child queries use this instead of an error.
  const bool none = node == TAtspiTree::NodeNone;
  out.Open(DBUS_TYPE_STRUCT).String(none ? "" : FConnection->UniqueName()).Path(TAtspiTree::Path(node)).Close();
}

// What a node supports depends on the node, so this check precedes the answers: a property that
// the code below could write is still refused on a node that does not list its interface.
bool TAtspiBridge::HasInterface(int node, const std::string& interface) const {
  const std::vector<const char*> interfaces = FTree.Interfaces(node);
  return std::any_of(interfaces.begin(), interfaces.end(), [&](const char* name) { return interface == name; });
}

bool TAtspiBridge::WriteProperty(TDBusWriter& out, int node, const std::string& interface,
                                 const std::string& name) const {
  if (!HasInterface(node, interface)) return false;
  // Each helper opens, fills and closes a whole variant, so a branch that uses one cannot leave a
  // container open.
  const auto text = [&out](const std::string& value) { out.Open(DBUS_TYPE_VARIANT, "s").String(value).Close(); };
  const auto number = [&out](double value) { out.Open(DBUS_TYPE_VARIANT, "d").Double(value).Close(); };
  const auto integer = [&out](int value) { out.Open(DBUS_TYPE_VARIANT, "i").Int32(value).Close(); };
  if (interface == Accessible) {
    if (name == "Name") {
      text(FTree.Name(node));
    } else if (name == "Description" || name == "Locale" || name == "AccessibleId" || name == "HelpText") {
      // These are listed properties with nothing to say, so they are answered with an empty
      // string, not with an unknown property error.
      text("");
    } else if (name == "Parent") {
      out.Open(DBUS_TYPE_VARIANT, "(so)");
      // The root's parent belongs to another process, so its reference is the one Embed was given.
      // Every other parent is one of our own nodes.
      if (node == TAtspiTree::NodeApp)
        out.Open(DBUS_TYPE_STRUCT).String(FParentName).Path(FParentPath).Close();
      else
        WriteRef(out, FTree.Parent(node));
      out.Close();
    } else if (name == "ChildCount") {
      integer(static_cast<int>(FTree.Children(node).size()));
    } else {
      return false;
    }
  } else if (interface == Application) {
    if (name == "ToolkitName")
      text("pulsegrid");
    else if (name == "Version")
      text("1.0");
    else if (name == "AtspiVersion")
      text("2.1");
    else if (name == "Id")
      integer(FAppId);
    else
      return false;
  } else if (interface == ValueInterface) {
    if (name == "MinimumValue")
      number(0);
    else if (name == "MaximumValue")
      number(100);
    else if (name == "MinimumIncrement")
      number(5);
    else if (name == "CurrentValue")
      number(FTree.Value(node));
    else if (name == "Text")
      text(FTree.ValueText(node));
    else
      return false;
  } else if (interface == Action && name == "NActions") {
    integer(1);
  } else {
    return false;
  }
  return true;
}

bool TAtspiBridge::HandleCache(DBusMessage* call) {
  const TDBusLibrary& dbus = FConnection->DBus();
  if (!dbus.message_is_method_call(call, "org.a11y.atspi.Cache", "GetItems")) return false;
  // Readers ask every object as they need it; a cache they would have to keep in step is
  // no saving for a tree of seven.
  const TDBusMessage reply = FConnection->Return(call);
  if (!reply) return false;
  TDBusWriter out(dbus, reply.Get());
  // The array is empty, but its element signature must still be complete, because it is part of
  // the reply's type.
  out.Open(DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)").Close();
  if (out.Ok()) FConnection->Send(reply);
  return true;
}

// Returns true once a reply or an error has been sent. False means that nothing was sent: the
// message was not a method call, or Answer had nothing for it.
bool TAtspiBridge::HandleAccessible(DBusMessage* call) {
  const TDBusLibrary& dbus = FConnection->DBus();
  if (dbus.message_get_type(call) != DBUS_MESSAGE_TYPE_METHOD_CALL) return false;
  const int node = FTree.NodeOf(Text(dbus.message_get_path(call)));
  TDBusMessage reply;
  // A reader may ask about an object that has just gone; the answer says so.
  try {
    reply = node == TAtspiTree::NodeNone
                ? FConnection->Error(call, "org.freedesktop.DBus.Error.UnknownObject", "no such object")
                : Answer(node, call);
  } catch (const std::exception& error) {
    // The exception leaves the partly written reply behind in Answer, so the reader gets this
    // error in its place.
    reply = FConnection->Error(call, Failed, error.what());
  }
  if (!reply) return false;
  FConnection->Send(reply);
  return true;
}

// Builds the reply, or returns an empty message when the interface or member is not served or the
// reply cannot be written. It does not send anything itself.
TDBusMessage TAtspiBridge::Answer(int node, DBusMessage* call) {
  const TDBusLibrary& dbus = FConnection->DBus();
  const std::string interface = Text(dbus.message_get_interface(call));
  const std::string member = Text(dbus.message_get_member(call));
  // Properties comes before the interface check, because the interface that matters there is named
  // in the call's arguments.
  if (interface == Properties) return AnswerProperties(node, call, member);
  if (!HasInterface(node, interface)) return {};
  TDBusMessage reply = FConnection->Return(call);
  if (!reply) return {};
  TDBusReader in(dbus, call);
  TDBusWriter out(dbus, reply.Get());
  if (interface == Accessible) {
    if (member == "GetChildAtIndex") {
      const std::vector<int> children = FTree.Children(node);
      const int index = in.Int32();
      // An index outside the list is answered with the empty reference, not an error. With three
      // children, 0 to 2 name a child while -1 and 3 give NodeNone. The sign is tested before the
      // cast to size_t, which would turn -1 into a huge number.
      WriteRef(out, index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<size_t>(index)]
                                                                            : TAtspiTree::NodeNone);
    } else if (member == "GetChildren") {
      out.Open(DBUS_TYPE_ARRAY, "(so)");
      for (int child : FTree.Children(node)) WriteRef(out, child);
      out.Close();
    } else if (member == "GetIndexInParent") {
      // The root's siblings are other applications that this process does not know, so it has no
      // index to give.
      out.Int32(node == TAtspiTree::NodeApp ? -1 : FTree.IndexInParent(node));
    } else if (member == "GetRelationSet") {
      out.Open(DBUS_TYPE_ARRAY, "(ua(so))").Close();
    } else if (member == "GetRole") {
      out.UInt32(FTree.Role(node));
    } else if (member == "GetRoleName" || member == "GetLocalizedRoleName") {
      out.String(FTree.RoleName(node));
    } else if (member == "GetState") {
      const auto [low, high] = FTree.States(node);
      // The state set is 64 bits sent as two words, the low one first: state 33 is bit 1 of the
      // second word.
      out.Open(DBUS_TYPE_ARRAY, "u").UInt32(low).UInt32(high).Close();
    } else if (member == "GetAttributes") {
      out.Open(DBUS_TYPE_ARRAY, "{ss}").Close();
    } else if (member == "GetApplication") {
      WriteRef(out, TAtspiTree::NodeApp);
    } else if (member == "GetInterfaces") {
      out.Open(DBUS_TYPE_ARRAY, "s");
      for (const char* name : FTree.Interfaces(node)) out.String(name);
      out.Close();
    } else {
      return {};
    }
  } else if (interface == Application) {
    // No locale of our own, and no bus of our own for readers to talk to us directly.
    if (member == "GetLocale" || member == "GetApplicationBusAddress")
      out.String("");
    else if (member != "RegisterEventListener" && member != "DeregisterEventListener")
      return {};
  } else if (interface == Component) {
    if (member == "GetExtents" || member == "GetPosition" || member == "GetSize") {
      // GetSize has no coordinate argument to read, and a size is the same in every coordinate
      // system.
      const TRect bounds = FTree.Extents(node, member == "GetSize" ? TAtspiTree::ctScreen : in.UInt32());
      if (member != "GetSize") out.Open(DBUS_TYPE_STRUCT).Int32(bounds.Left).Int32(bounds.Top);
      if (member == "GetExtents") out.Int32(bounds.Width()).Int32(bounds.Height()).Close();
      if (member == "GetPosition") out.Close();
      if (member == "GetSize") out.Int32(bounds.Width()).Int32(bounds.Height());
    } else if (member == "Contains" || member == "GetAccessibleAtPoint") {
      // The arguments are x, y and the coordinate type; the reader must be moved on after each one
      // before the next is read.
      const int x = in.Int32();
      in.Next();
      const int y = in.Int32();
      in.Next();
      const uint32_t coords = in.UInt32();
      if (member == "Contains")
        out.Boolean(FTree.Extents(node, coords).Contains(x, y));
      else
        WriteRef(out, FTree.ChildAt(node, x, y, coords));
    } else if (member == "GetLayer") {
      // A window's own layer, and the widget layer for what it holds.
      out.UInt32(node == TAtspiTree::NodeFrame ? 7 : node == TAtspiTree::NodeMenu ? 5 : 3);
    } else if (member == "GetMDIZOrder") {
      out.Int16(0);
    } else if (member == "GetAlpha") {
      out.Double(1);
    } else if (member == "GrabFocus" || member == "SetExtents" || member == "SetPosition" || member == "SetSize" ||
               member == "ScrollTo" || member == "ScrollToPoint") {
      // The gauge keeps its own place, and its focus moves with its own keyboard only.
      out.Boolean(false);
    } else {
      return {};
    }
  } else if (interface == Action) {
    // GetActions takes no argument, while the other members of this interface start with an action
    // index. Only index 0 exists, as NActions says.
    const int index = member == "GetActions" ? 0 : in.Int32();
    if (index != 0) return FConnection->Error(call, "org.freedesktop.DBus.Error.InvalidArgs", "no such action");
    if (member == "GetName" || member == "GetLocalizedName") {
      out.String(ActionName);
    } else if (member == "GetDescription" || member == "GetKeyBinding") {
      out.String("");
    } else if (member == "GetActions") {
      out.Open(DBUS_TYPE_ARRAY, "(sss)").Open(DBUS_TYPE_STRUCT).String(ActionName).String("").String("").Close().Close();
    } else if (member == "DoAction") {
      // The reader hears back at once; the press runs from the loop, as a click would, and
      // may open a dialog or end the program. While a click would not reach the window (a
      // modal box, the menu, a close under way), neither does the press.
      const bool menuItem = node >= TAtspiTree::NodeMenuItem;
      // This is the answer as of now. The posted action runs later and looks up the window or menu
      // again.
      const bool can = menuItem || (FTree.Source() && FTree.Source()->AccessibleCanAct(node));
      out.Boolean(can);
      if (can && menuItem) {
        // Menu items are numbered upward from NodeMenuItem, so the node two above it is item 2.
        const int item = node - TAtspiTree::NodeMenuItem;
        // The generation is copied now and compared when the loop runs the action. A menu closed
        // or replaced in between has raised the count, and the choice is dropped instead of
        // landing on another menu's item.
        PostAction([this, item, generation = FMenuGeneration] {
          if (FTree.Menu() && generation == FMenuGeneration) FTree.Menu()->AccessibleChoose(item);
        });
      } else if (can) {
        PostAction([this, node] {
          if (FTree.Source()) FTree.Source()->AccessibleAction(node);
        });
      }
    } else {
      return {};
    }
  } else {
    return {};
  }
  // The writer is asked once, after all the writes, so the branches above need not test each of
  // them.
  if (!out.Ok()) return {};
  return reply;
}

// Each call starts with an interface name. Get adds a property name, Set adds a property name and
// a variant, and GetAll adds nothing.
TDBusMessage TAtspiBridge::AnswerProperties(int node, DBusMessage* call, const std::string& member) {
  const TDBusLibrary& dbus = FConnection->DBus();
  TDBusReader in(dbus, call);
  const std::string interface = in.String();
  in.Next();
  if (member == "Set") {
    // The application's Id is the one property that can be set. The name is read only when the
    // interface and node match, and the reader then moves on to the variant and steps into it for
    // the number.
    if (interface == Application && node == TAtspiTree::NodeApp && in.String() == "Id") {
      in.Next();
      FAppId = in.Recurse().Int32();
      return FConnection->Return(call);
    }
    return FConnection->Error(call, "org.freedesktop.DBus.Error.PropertyReadOnly", "read-only property");
  }
  TDBusMessage reply = FConnection->Return(call);
  if (!reply) return {};
  TDBusWriter out(dbus, reply.Get());
  if (member == "Get") {
    // A refused property has written nothing, and the prepared reply is dropped in favour of the
    // error.
    if (!WriteProperty(out, node, interface, in.String()))
      return FConnection->Error(call, "org.freedesktop.DBus.Error.UnknownProperty", "no such property");
  } else if (member == "GetAll") {
    out.Open(DBUS_TYPE_ARRAY, "{sv}");
    // An interface that the node lacks gives an empty dictionary here, whereas Get answers with an
    // error.
    if (HasInterface(node, interface))
      for (const char* name : PropertyNames(interface)) {
        out.Open(DBUS_TYPE_DICT_ENTRY).String(name);
        // The result is not checked, so every name in PropertyNames must be one that WriteProperty
        // accepts. A refused name would leave a dictionary entry with a key and no value.
        WriteProperty(out, node, interface, name);
        out.Close();
      }
    out.Close();
  } else {
    return {};
  }
  if (!out.Ok()) return {};
  return reply;
}

void TAtspiBridge::HandKey(const TAtspiKey& key, std::function<void(bool consumed)> done) {
  if (!Ready()) {
    done(false);
    return;
  }
  FKeys.push_back({key, std::move(done)});
  // While a question is out the new key just waits; the reply handler sends the next one.
  if (!FKeySent) SendNextKey();
}

// The key stays at the front of the queue while its question is out, and FKeySent is cleared only
// when the queue has run empty.
void TAtspiBridge::SendNextKey() {
  if (FKeys.empty()) {
    FKeySent = false;
    return;
  }
  FKeySent = true;
  const TAtspiKey& key = FKeys.front().Key;
  TDBusMessage call = FConnection->MethodCall(Registry, "/org/a11y/atspi/registry/deviceeventcontroller",
                                              "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
  if (call) {
    // The registry's own introspection gives (uiuuisb), but it takes only this.
    TDBusWriter out(FConnection->DBus(), call.Get());
    // The event type is 0 for a press and 1 for a release. The whole structure has the signature
    // (uinnisb), so the key code and the modifiers are 16 bits wide.
    out.Open(DBUS_TYPE_STRUCT)
        .UInt32(key.Pressed ? 0 : 1)
        .Int32(key.KeySym)
        .Int16(key.KeyCode)
        .Int16(key.Modifiers)
        .Int32(key.Time)
        .String(key.Text)
        .Boolean(key.IsText)
        .Close();
    if (!out.Ok()) call = {};
  }
  FConnection->Call(
      call,
      [this](DBusMessage* reply) {
        const TDBusLibrary& dbus = FConnection->DBus();
        // Stays false when there is no reply or the reply is an error, so the key then goes on to
        // the window.
        bool consumed = false;
        if (reply && dbus.message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN) {
          TDBusReader in(dbus, reply);
          consumed = in.Boolean();
        }
        // The entry is taken off first because SendNextKey reads the front of the queue and would
        // send the same key again. As a local it also lets the callback run last, with nothing of
        // the bridge touched afterwards.
        TPendingKey done = std::move(FKeys.front());
        FKeys.pop_front();
        // The key may close the program or open a box: the next one goes out first.
        SendNextKey();
        done.Done(consumed);
      },
      KeyTimeoutMs);
}

// The weak pointer expires with the bridge, so an action still waiting in the loop by then is
// skipped and does not touch a destroyed object. The lock is only a test and does not keep the
// bridge alive while the action runs.
void TAtspiBridge::PostAction(std::function<void()> action) {
  FLoop.Post([alive = std::weak_ptr<bool>(FAlive), action = std::move(action)] {
    if (alive.lock()) action();
  });
}

}  // namespace plat::x11
