// The AT-SPI2 bridge on a private bus of the test's own, where the test plays the registry:
// the gauge embeds itself, answers for its objects, refuses a press a click would not make,
// and hands each key to the registry, one at a time, letting it through when none answers.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeLoop.h"
#include "x11/AtspiBridge.h"

namespace plat::x11 {
namespace {

// A bar and a button; the button can be pressed only while CanAct says so.
class TTwoItems : public IAccessibleSource {
 public:
  std::string AccessibleTitle() const override { return "PULSEGRID"; }
  int AccessibleCount() const override { return 2; }
  // Id 0 gives the bar and any other id the button. The button carries -1 and an empty text where
  // the bar has its value. Focus stays on the bar and follows Active, so setting that one flag
  // changes both the window's state and the bar's.
  TAccessibleItem AccessibleItem(int id) const override {
    TAccessibleItem item;
    item.Role = id == 0 ? arProgressBar : arButton;
    item.Name = id == 0 ? "CPU load" : "Close";
    item.Value = id == 0 ? 35 : -1;
    item.ValueText = id == 0 ? "35%" : "";
    item.Bounds = {0, 0, 10, 10};
    item.HasAction = id == 1;
    item.Focusable = true;
    item.Focused = Active && id == 0;
    return item;
  }
  bool AccessibleCanAct(int id) const override { return id == 1 && CanAct; }
  // Asks AccessibleCanAct again at the moment of the press, so Pressed counts only the presses
  // that were let through and a test can tell a refused press from a done one.
  bool AccessibleAction(int id) override {
    if (!AccessibleCanAct(id)) return false;
    ++Pressed;
    return true;
  }
  bool AccessibleActive() const override { return Active; }
  // Has to agree with Focused in AccessibleItem: the bar, id 0, while the window is active, and
  // the window itself otherwise.
  int AccessibleFocus() const override { return Active ? 0 : AccessibleWindow; }
  int AccessibleAt(int, int) const override { return AccessibleWindow; }
  // Tests set these directly. Nothing here tells the bridge, so a test that sets Active has to
  // call Bridge->Changed itself.
  bool Active = false, CanAct = true;
  int Pressed = 0;
};

class TShownWindow : public IAtspiWindow {
 public:
  TRect AccessibleScreenBounds() const override { return {0, 0, 274, 112}; }
  bool AccessibleShowing() const override { return true; }
};

// Gives back the one reference a TMessage holds. That suits messages newly made or popped from a
// connection, as libdbus hands those over with a reference the caller owns.
struct TUnrefMessage {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using TMessage = std::unique_ptr<DBusMessage, TUnrefMessage>;

struct TBridgeTest : ::testing::Test {
  TBridgeTest() {
    // A bus of our own, which goes when the test does however it ends; its address comes on
    // its standard output.
    int out[2];
    // The checks here are EXPECT rather than ASSERT because a fatal gtest assertion cannot be used
    // in a constructor; what depends on an earlier step is guarded by hand.
    EXPECT_EQ(pipe(out), 0);
    Daemon = fork();
    if (Daemon == 0) {
      // The setting survives the exec, so the kernel ends the daemon even if the test process dies
      // without reaching the destructor.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(out[1], 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      close(out[0]);
      const std::string address = "--address=unix:tmpdir=" + std::string(P_tmpdir);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", address.c_str(), nullptr);
      // Reached only if the exec failed. _exit skips the exit handlers and stream buffers copied
      // from the parent, which must not run or be written twice; the parent then reads end of file
      // and finds Address empty.
      _exit(127);
    }
    // The parent has to drop its own copy of the writing end, or the read below would never see
    // end of file when the daemon dies before printing anything.
    close(out[1]);
    FILE* from = fdopen(out[0], "r");
    char line[512] = "";
    // strcspn gives the place of the newline, or the whole length when there is none, so the
    // address is kept without its line end either way.
    if (from && std::fgets(line, sizeof line, from)) Address.assign(line, std::strcspn(line, "\n"));
    if (from) std::fclose(from);
    EXPECT_FALSE(Address.empty()) << "no dbus-daemon";

    // The test is the registry: it owns the registry's name before the bridge comes.
    DBusError error;
    dbus_error_init(&error);
    Registry = dbus_connection_open_private(Address.c_str(), &error);
    // A connection opened by address is not yet known to the bus. Registering gives it its unique
    // name, which it needs before it can ask for another.
    EXPECT_TRUE(Registry && dbus_bus_register(Registry, &error)) << error.message;
    // Without queueing the answer is final at once: either this connection owns the name now or
    // the expectation fails.
    EXPECT_EQ(dbus_bus_request_name(Registry, "org.a11y.atspi.Registry", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error),
              DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
    // And hears the events, as the registry does.
    dbus_bus_add_match(Registry, "type='signal'", &error);
    dbus_error_free(&error);

    Library = TDBusLibrary::Get();
    EXPECT_NE(Library, nullptr);
    Bridge = std::make_unique<TAtspiBridge>(*Library, Loop, Address);
    Bridge->SetWindow(&Window, &Source);
    // The bridge asks to be embedded; the answer names the desktop.
    TMessage embed = Next([](DBusMessage* m) { return dbus_message_is_method_call(m, "org.a11y.atspi.Socket", "Embed"); });
    EXPECT_TRUE(embed);
    if (embed) {
      // The sender is the bridge's unique name on the bus, and Call uses it as the destination.
      // Without an Embed call it stays empty.
      BridgeName = dbus_message_get_sender(embed.get());
      Answer(embed.get(), [](DBusMessageIter& args) {
        DBusMessageIter ref;
        const char* name = "org.a11y.atspi.Registry";
        const char* path = "/org/a11y/atspi/accessible/root";
        // The answer is one struct of a bus name and an object path. Its members' types come from
        // what is appended, so the signature argument has to be null for a struct.
        dbus_message_iter_open_container(&args, DBUS_TYPE_STRUCT, nullptr, &ref);
        dbus_message_iter_append_basic(&ref, DBUS_TYPE_STRING, &name);
        dbus_message_iter_append_basic(&ref, DBUS_TYPE_OBJECT_PATH, &path);
        dbus_message_iter_close_container(&args, &ref);
      });
    }
  }
  ~TBridgeTest() override {
    // The bridge goes first, while the bus, the loop, the window and the source it was given are
    // all still there.
    Bridge.reset();
    if (Registry) {
      // A private connection has to be closed by its owner before the last reference goes;
      // dropping the reference alone is an error to libdbus.
      dbus_connection_close(Registry);
      dbus_connection_unref(Registry);
    }
    // Besides skipping a daemon that never started, this keeps a failed fork's -1 from kill, where
    // it would mean every process the user may signal. The wait after it reaps the child.
    if (Daemon > 0) {
      kill(Daemon, SIGTERM);
      waitpid(Daemon, nullptr, 0);
    }
  }

  // Runs both sides until done() or ten seconds of real time: the bus is a real process.
  bool Pump(const std::function<bool()>& done) {
    // The limit is measured on the real clock and not on Loop's, which the tests move by hand with
    // Advance.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int fd = -1;
    dbus_connection_get_unix_fd(Registry, &fd);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Each round lets the bridge run first, then moves the registry's bytes without blocking and
      // takes out every complete message.
      Loop.RunReady();
      dbus_connection_read_write(Registry, 0);
      while (DBusMessage* message = dbus_connection_pop_message(Registry)) Arrived.emplace_back(message);
      // Asked again before waiting, so a message that has just arrived is not held up by a wait.
      // The registry's descriptor goes into that wait because the loop is not otherwise told of
      // this connection.
      if (done()) break;
      Loop.Wait(10, {fd});
    }
    return true;
  }
  // The next message to the registry that matches, the others before it dropped.
  TMessage Next(const std::function<bool(DBusMessage*)>& matches) {
    TMessage found;
    // Messages are taken from the front until one matches. With A, Embed and B queued, asking for
    // Embed frees A, returns Embed and leaves B for the next call. Tests therefore have to ask in
    // the order of arrival. After Pump's time limit the result is null.
    Pump([&] {
      while (!Arrived.empty() && !found) {
        TMessage message = std::move(Arrived.front());
        Arrived.erase(Arrived.begin());
        if (matches(message.get())) found = std::move(message);
      }
      return found != nullptr;
    });
    return found;
  }
  void Answer(DBusMessage* call, const std::function<void(DBusMessageIter&)>& write) {
    // The return message takes its reply serial and destination from the call, which is how it
    // finds its way back. The caller still owns the call.
    TMessage reply(dbus_message_new_method_return(call));
    DBusMessageIter args;
    dbus_message_iter_init_append(reply.get(), &args);
    write(args);
    dbus_connection_send(Registry, reply.get(), nullptr);
    dbus_connection_flush(Registry);
  }
  // Calls one of the bridge's objects and waits for its answer.
  TMessage Call(const char* path, const char* interface, const char* member,
                const std::function<void(DBusMessageIter&)>& write = nullptr) {
    TMessage call(dbus_message_new_method_call(BridgeName.c_str(), path, interface, member));
    if (write) {
      DBusMessageIter args;
      dbus_message_iter_init_append(call.get(), &args);
      write(args);
    }
    dbus_uint32_t serial = 0;
    dbus_connection_send(Registry, call.get(), &serial);
    dbus_connection_flush(Registry);
    // The serial given by the send picks out this call's own answer. An error counts as an answer
    // too, so a refused call comes back at once instead of using up the time limit. Signals queued
    // ahead of the answer are dropped by Next.
    return Next([serial](DBusMessage* m) {
      const int type = dbus_message_get_type(m);
      return (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
             dbus_message_get_reply_serial(m) == serial;
    });
  }
  // A missing reply, an error and a reply that does not begin with a boolean all read as false,
  // just as an answered false does.
  static bool BooleanOf(DBusMessage* reply) {
    dbus_bool_t value = FALSE;
    return reply && dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID) && value;
  }

  pid_t Daemon = -1;
  std::string Address, BridgeName;
  DBusConnection* Registry = nullptr;
  const TDBusLibrary* Library = nullptr;
  TFakeLoop Loop;
  TTwoItems Source;
  TShownWindow Window;
  std::unique_ptr<TAtspiBridge> Bridge;
  std::vector<TMessage> Arrived;
};

constexpr const char* FramePath = "/org/a11y/atspi/accessible/window";

TEST_F(TBridgeTest, TheFrameIsActiveOnlyWhileTheWindowIsAndSaysSoWhenItChanges) {
  const auto active = [&] {
    TMessage reply = Call(FramePath, "org.a11y.atspi.Accessible", "GetState");
    // The state set comes as an array of 32-bit words, low word first, and active is state number
    // 1. A low word of 2 gives (2 >> 1) & 1 = 1, so the frame is active.
    DBusMessageIter args, states;
    if (!reply || !dbus_message_iter_init(reply.get(), &args)) return false;
    dbus_message_iter_recurse(&args, &states);
    dbus_uint32_t low = 0;
    dbus_message_iter_get_basic(&states, &low);
    return ((low >> 1) & 1) != 0;
  };
  EXPECT_FALSE(active());
  Source.Active = true;
  // The source is changed before the bridge is told, so that whatever the bridge reads back on
  // hearing of it is already the new state.
  Bridge->Changed(AccessibleWindow, acActive);
  Bridge->Changed(0, acFocus);
  // Activate is awaited before the focus change because Next throws away what it passes over;
  // asked the other way round, Activate could be lost.
  TMessage activate = Next([](DBusMessage* m) { return dbus_message_is_signal(m, "org.a11y.atspi.Event.Window", "Activate"); });
  EXPECT_TRUE(activate);
  TMessage focused = Next([](DBusMessage* m) {
    const char* detail = nullptr;
    // The first argument names the state that changed, so a StateChanged for some other state is
    // passed over.
    return dbus_message_is_signal(m, "org.a11y.atspi.Event.Object", "StateChanged") &&
           dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &detail, DBUS_TYPE_INVALID) &&
           std::string(detail) == "focused";
  });
  ASSERT_TRUE(focused);
  EXPECT_STREQ(dbus_message_get_path(focused.get()), "/org/a11y/atspi/accessible/0");
  EXPECT_TRUE(active());
}

TEST_F(TBridgeTest, APressIsAnsweredFalseAndNotDoneWhileAClickWouldNotBe) {
  const auto press = [&] {
    TMessage reply = Call("/org/a11y/atspi/accessible/1", "org.a11y.atspi.Action", "DoAction", [](DBusMessageIter& args) {
      const dbus_int32_t index = 0;
      dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &index);
    });
    // Runs what the bridge may have left on the loop once its answer was out, so Pressed is looked
    // at only after that.
    Loop.RunReady();
    return BooleanOf(reply.get());
  };
  Source.CanAct = false;
  EXPECT_FALSE(press());
  EXPECT_EQ(Source.Pressed, 0);
  Source.CanAct = true;
  EXPECT_TRUE(press());
  EXPECT_EQ(Source.Pressed, 1);
}

TEST_F(TBridgeTest, KeysGoToTheRegistryOneAtATimeAndAnUnansweredOneGoesThroughAfterItsWait) {
  std::vector<int> done;
  TAtspiKey tab;
  tab.KeySym = 0xFF09;
  tab.KeyCode = 23;
  tab.Text = "Tab";
  // Copied from the Tab key, so the two differ only in KeySym and Text; the key symbol is what
  // tells them apart further down.
  TAtspiKey enter = tab;
  enter.KeySym = 0xFF8D;
  enter.Text = "KP_Enter";
  // Each callback adds its own numbers, 1 or 0 for the first key and 11 or 10 for the second, so
  // one list shows both the order of the answers and what each one was.
  Bridge->HandKey(tab, [&](bool consumed) { done.push_back(consumed ? 1 : 0); });
  Bridge->HandKey(enter, [&](bool consumed) { done.push_back(consumed ? 11 : 10); });
  const auto isKey = [](DBusMessage* m) {
    return dbus_message_is_method_call(m, "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
  };
  TMessage first = Next(isKey);
  ASSERT_TRUE(first);
  EXPECT_STREQ(dbus_message_get_signature(first.get()), "(uinnisb)");
  Answer(first.get(), [](DBusMessageIter& args) {
    const dbus_bool_t consumed = TRUE;
    dbus_message_iter_append_basic(&args, DBUS_TYPE_BOOLEAN, &consumed);
  });
  // The first one's answer is heard before the second goes out.
  TMessage second = Next(isKey);
  ASSERT_TRUE(second);
  // The first key's callback has already run by the time the second key reaches the registry,
  // which is what one at a time means here.
  EXPECT_EQ(done, std::vector<int>{1});
  dbus_int32_t sym = 0;
  DBusMessageIter args, key;
  ASSERT_TRUE(dbus_message_iter_init(second.get(), &args));
  dbus_message_iter_recurse(&args, &key);
  // The key is a struct whose first member is an unsigned number; one step past it stands the key
  // symbol.
  dbus_message_iter_next(&key);
  dbus_message_iter_get_basic(&key, &sym);
  EXPECT_EQ(sym, 0xFF8D);
  // No answer: just short of the wait nothing happens, then the key goes through untaken.
  Loop.Advance(TAtspiBridge::KeyTimeoutMs - 10);
  EXPECT_EQ(done, std::vector<int>{1});
  // The two advances add up to KeyTimeoutMs. The 10 expected at the end of the list is the second
  // key, not consumed.
  Loop.Advance(10);
  Pump([&] { return done.size() == 2; });
  EXPECT_EQ(done, (std::vector<int>{1, 10}));
}

}  // namespace
}  // namespace plat::x11
