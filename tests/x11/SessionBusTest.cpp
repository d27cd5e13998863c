// The session-bus client against a bus of the test's own on a local socket: the hello, an
// answer, no answer within the limit, a signal from a stranger, a bus that goes away; and
// where the bus is found.
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "FakeLoop.h"
#include "posix/Fd.h"
#include "x11/AtspiStatus.h"
#include "x11/SessionBus.h"

namespace plat::x11 {
namespace {

// Takes over the message: it is released here, after its bytes are copied out. The serial goes in
// first because it is part of the marshalled header.
std::string Marshal(DBusMessage* message, uint32_t serial) {
  dbus_message_set_serial(message, serial);
  char* data = nullptr;
  int length = 0;
  EXPECT_TRUE(dbus_message_marshal(message, &data, &length));
  std::string wire(data, static_cast<size_t>(length));
  dbus_free(data);
  dbus_message_unref(message);
  return wire;
}

// An answer is matched to its question by replyTo, the serial of the call; its own serial is 100
// more, so an answer to 2 carries 102.
std::string Return(uint32_t replyTo, const char* text) {
  DBusMessage* reply = dbus_message_new(DBUS_MESSAGE_TYPE_METHOD_RETURN);
  dbus_message_set_reply_serial(reply, replyTo);
  dbus_message_set_sender(reply, "org.freedesktop.DBus");
  dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
  return Marshal(reply, 100 + replyTo);
}

// On a real bus the daemon fills in the sender; here the test does, and so can speak as any
// connection. The body holds just the interface name, the first of the signal's arguments.
std::string Signal(const char* sender) {
  DBusMessage* signal = dbus_message_new_signal("/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged");
  dbus_message_set_sender(signal, sender);
  const char* interface = "org.a11y.Status";
  dbus_message_append_args(signal, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
  return Marshal(signal, 900);
}

// A bus of our own on an abstract socket: it takes the client in and answers as told.
struct TSessionBusTest : ::testing::Test {
  // Plays the bus's side on the same thread as the client, one step at a time. The listener has to
  // stand before the client is created, and accept waits for the client's connection.
  TSessionBusTest() {
    // The process id and the counter keep names apart between runs at the same time and between
    // fixtures in one run.
    const std::string name = "pulsegrid-test-bus-" + std::to_string(getpid()) + "-" + std::to_string(++Count);
    Listener = posix::TFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // The name starts at the second byte: a leading zero byte puts it in Linux's abstract
    // namespace, so no file is left behind.
    std::memcpy(where.sun_path + 1, name.data(), name.size());
    // Counts the leading zero and the name but nothing after them, as each byte within the length
    // is part of an abstract name.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    EXPECT_EQ(bind(Listener.Get(), reinterpret_cast<const sockaddr*>(&where), length), 0);
    EXPECT_EQ(listen(Listener.Get(), 1), 0);
    Bus.emplace(Loop, "unix:abstract=" + name);
    Bus->SetOnReady([this] { Ready = true; });
    Bus->SetOnSignal([this](const TWireMessage& message) { Signals.push_back(message); });
    Bus->SetOnClosed([this] { Closed = true; });
    Peer = posix::TFd(accept(Listener.Get(), nullptr, nullptr));
    // The hello, answered: from here the client is on the bus.
    Loop.RunReady();
    // The length of 15 is given because the text begins with a zero byte, at which a plain C
    // string would end.
    EXPECT_EQ(Take().substr(0, 15), std::string("\0AUTH EXTERNAL ", 15));
    Give("OK 0123456789abcdef0123456789abcdef\r\n");
    const std::string hello = Take();
    // BEGIN ends the text part of the handshake; the Hello call follows it as a binary message,
    // without waiting for an answer.
    EXPECT_EQ(hello.substr(0, 7), "BEGIN\r\n");
    EXPECT_NE(hello.find("Hello"), std::string::npos);
    // Hello was the client's first call, so the answer goes to serial 1; the text is the client's
    // name on the bus.
    Give(Return(1, ":1.7"));
    EXPECT_TRUE(Ready);
  }
  // What the client has written so far.
  std::string Take() {
    // Lets the client write what it has queued before the socket is read.
    Loop.RunReady();
    std::string got;
    char buffer[4096];
    for (;;) {
      const ssize_t n = recv(Peer.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  void Give(const std::string& bytes) {
    EXPECT_EQ(send(Peer.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    Loop.RunReady();
  }
  // Asks a question; the client's serial for it is 2, the first after the hello.
  void Ask() {
    Bus->Call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "GetAll", {"org.a11y.Status"}, 0,
              [this](const TWireMessage* reply) {
                ++Replies;
                Answered = reply != nullptr;
                if (reply) Answer = reply->Type;
              });
    EXPECT_NE(Take().find("GetAll"), std::string::npos);
  }

  static inline int Count = 0;
  // Declared before Bus and so destroyed after it, since the client works through this loop.
  TFakeLoop Loop;
  posix::TFd Listener, Peer;
  std::optional<TSessionBus> Bus;
  bool Ready = false, Closed = false, Answered = false;
  int Replies = 0;
  // Starts as a type no answer has, so that a check for wtMethodReturn shows the handler set it.
  TWireType Answer = wtMethodCall;
  std::vector<TWireMessage> Signals;
};

TEST_F(TSessionBusTest, AnAnswerReachesItsQuestion) {
  Ask();
  Give(Return(2, "yes"));
  EXPECT_EQ(Replies, 1);
  EXPECT_TRUE(Answered);
  EXPECT_EQ(Answer, wtMethodReturn);
  // Its time limit went with it.
  EXPECT_EQ(Loop.Timers(), 0u);
}

TEST_F(TSessionBusTest, AQuestionWithNoAnswerIsGivenUpAfterTwentyFiveSeconds) {
  Ask();
  // The fake clock moves, not real time: one millisecond short of the limit nothing happens, and
  // the next one fires the timer.
  Loop.Advance(TSessionBus::ReplyTimeoutMs - 1);
  EXPECT_EQ(Replies, 0);
  Loop.Advance(1);
  EXPECT_EQ(Replies, 1);
  EXPECT_FALSE(Answered);
  // An answer that comes after all is nobody's.
  Give(Return(2, "late"));
  EXPECT_EQ(Replies, 1);
  EXPECT_FALSE(Closed);
}

TEST_F(TSessionBusTest, ASignalTellsWhoSentItAndOnlyTheBusOwnersCounts) {
  Give(Signal(":1.99"));
  Give(Signal(":1.3"));
  ASSERT_EQ(Signals.size(), 2u);
  EXPECT_EQ(Signals[0].Sender, ":1.99");
  EXPECT_FALSE(IsStatusChange(Signals[0], ":1.3"));
  EXPECT_TRUE(IsStatusChange(Signals[1], ":1.3"));
  // Before the owner is known, nobody's counts.
  EXPECT_FALSE(IsStatusChange(Signals[1], ""));
}

TEST_F(TSessionBusTest, ABusThatGoesAwayAnswersEveryQuestionWithNothingAndSaysSo) {
  Ask();
  Peer.Reset();
  Loop.RunReady();
  EXPECT_EQ(Replies, 1);
  EXPECT_FALSE(Answered);
  EXPECT_TRUE(Closed);
  EXPECT_EQ(Loop.Timers(), 0u);
}

TEST(SessionBusAddress, TheEnvironmentsElseTheRuntimeFoldersSocketOfOurs) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pulsegrid-bus-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_EQ(TSessionBus::Address("unix:path=/run/user/1/bus", dir.c_str()), "unix:path=/run/user/1/bus");
  EXPECT_EQ(TSessionBus::Address(nullptr, dir.c_str()), "");
  EXPECT_EQ(TSessionBus::Address("", nullptr), "");
  // A file that is no socket is no bus.
  { std::ofstream((dir / "bus").string()) << "x"; }
  EXPECT_EQ(TSessionBus::Address("", dir.c_str()), "");
  // The bind below would fail where a file of that name already exists.
  std::filesystem::remove(dir / "bus");
  posix::TFd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  const std::string path = (dir / "bus").string();
  // Strictly less, to leave room for the ending zero that the copy below includes.
  ASSERT_LT(path.size(), sizeof where.sun_path);
  std::memcpy(where.sun_path, path.c_str(), path.size() + 1);
  // Binding creates the socket file; nothing listens on it, and that is enough for the address to
  // be given.
  ASSERT_EQ(bind(listener.Get(), reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
  EXPECT_EQ(TSessionBus::Address("", dir.c_str()), "unix:runtime=yes");
  EXPECT_EQ(TSessionBus::Address(nullptr, "relative/dir"), "");
  EXPECT_EQ(WireSocketName("unix:runtime=yes", dir.string()), path);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plat::x11
