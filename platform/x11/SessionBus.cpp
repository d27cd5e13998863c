/*
 * Talks the D-Bus protocol over a non-blocking Unix socket, driven by the owner's loop. The
 * constructor connects and queues the authentication line; Ready then sends what FOut holds and
 * gathers input in FIn. ReadAuthLine takes the bus's one-line answer and sends the hello, after
 * which ReadMessages hands each reply to the callback stored under its serial in FPending. Reply
 * and signal callbacks run in the middle of ReadMessages, which goes on using the object, so they
 * must not destroy it; the closed callback may.
 */
#include "x11/SessionBus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>
#include <string>

#include "Numbers.h"

namespace plat::x11 {

namespace {

// The bus sends us only its replies and the two signals we ask for; anything near this size
// is not a bus we should be talking to.
constexpr size_t MaxMessage = 1 << 20;
constexpr const char* BusDaemonName = "org.freedesktop.DBus";

}  // namespace

// An address from the environment is returned unchecked. Otherwise, for a runtime folder
// /run/user/1000, /run/user/1000/bus must be a socket owned by the effective user. The result does
// not contain that folder, so the constructor must be given it as well.
std::string TSessionBus::Address(const char* environment, const char* runtimeDir) {
  if (environment && *environment) return environment;
  if (!runtimeDir || *runtimeDir != '/') return {};
  struct stat status{};
  const std::string bus = std::string(runtimeDir) + "/bus";
  if (stat(bus.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) || status.st_uid != geteuid()) return {};
  return "unix:runtime=yes";
}

TSessionBus::TSessionBus(IFdLoop& loop, const std::string& address, const std::string& runtimeDir) : FLoop(loop) {
  const std::string name = WireSocketName(address, runtimeDir);
  // A failure in the constructor just leaves Open() false; the closed callback does not run for
  // it, and Call then does nothing.
  if (name.empty()) return;
  FSocket = posix::TFd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!FSocket.Valid()) return;
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // The struct was zeroed, which supplies the NUL after a path. The length below counts that NUL:
  // "/run/bus" takes 8 + 1 bytes, while an abstract name, which starts with a NUL, takes just its
  // own size.
  std::memcpy(where.sun_path, name.data(), name.size());
  // An abstract name is as long as it is; a path ends at its NUL.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + (name[0] ? 1 : 0));
  if (connect(FSocket.Get(), reinterpret_cast<const sockaddr*>(&where), length) != 0) {
    if (errno != EINPROGRESS && errno != EAGAIN) {
      FSocket.Reset();
      return;
    }
    // Until the socket first reports writable, Call queues its bytes without trying to send.
    FConnecting = true;
  }
  // The credentials the bus checks are the socket's own; we only name our user.
  FOut.append(1, '\0').append("AUTH EXTERNAL ");
  // EXTERNAL wants the user id's decimal digits as hex codes: 1000 becomes 31303030.
  for (char c : std::to_string(geteuid())) AppendHex(FOut, static_cast<unsigned char>(c), 2);
  FOut += "\r\n";
  FWatch = FLoop.AddFdWatch(FSocket.Get(), POLLIN | POLLOUT, [this](short revents) { Ready(revents); });
}

TSessionBus::~TSessionBus() {
  // The watch and the timers hold this object's pointer. Callbacks still pending are dropped
  // without being called.
  if (FWatch) FLoop.RemoveFdWatch(FWatch);
  for (const auto& [serial, pending] : FPending) FLoop.KillTimer(pending.Timer);
}

void TSessionBus::Call(std::string_view destination, std::string_view path, std::string_view interface,
                       std::string_view member, std::initializer_list<std::string_view> strings, uint8_t flags,
                       TReplyFn onReply) {
  if (!Open()) return;
  // Counting starts at 1, as D-Bus does not allow a serial of 0.
  const uint32_t serial = ++FSerial;
  if (!onReply) flags |= WireNoReplyExpected;
  FOut += WireMethodCall(serial, flags, destination, path, interface, member, strings);
  if (onReply) {
    const uint32_t timer = FLoop.SetTimer(ReplyTimeoutMs, [this, serial] { TimedOut(serial); });
    FPending.emplace(serial, TPending{std::move(onReply), timer});
  }
  // Flush may close the connection; UpdateEvents then finds FWatch at 0 and does nothing.
  if (!FConnecting) Flush();
  UpdateEvents();
}

void TSessionBus::TimedOut(uint32_t serial) {
  auto it = FPending.find(serial);
  if (it == FPending.end()) return;
  // The callback is moved out and its entry erased before it runs, so it may itself use Call and
  // change FPending. An answer that comes later finds no entry and is skipped by ReadMessages.
  const TReplyFn onReply = std::move(it->second.OnReply);
  FLoop.KillTimer(it->second.Timer);
  FPending.erase(it);
  onReply(nullptr);
}

void TSessionBus::Ready(short revents) {
  if (revents & (POLLERR | POLLNVAL)) {
    Close();
    return;
  }
  if (revents & POLLOUT) {
    FConnecting = false;
    Flush();
  }
  // After a hang-up there may still be input to read; Receive closes the connection when it
  // reaches the end.
  if (Open() && (revents & (POLLIN | POLLHUP))) Receive();
  if (Open()) UpdateEvents();
}

void TSessionBus::Flush() {
  while (Open() && !FOut.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which would
    // end the process. What the socket does not take stays in FOut for the next POLLOUT.
    const ssize_t sent = send(FSocket.Get(), FOut.data(), FOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) Close();
      return;
    }
    FOut.erase(0, static_cast<size_t>(sent));
  }
}

void TSessionBus::Receive() {
  char buffer[4096];
  for (;;) {
    const ssize_t got = recv(FSocket.Get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // Zero bytes mean the other end has closed. The limit, 2 MiB, keeps the unread input from
    // growing without bound.
    if (got <= 0 || FIn.size() + static_cast<size_t>(got) > 2 * MaxMessage) {
      Close();
      return;
    }
    FIn.append(buffer, static_cast<size_t>(got));
  }
  if (!FAuthenticated) ReadAuthLine();
  if (Open() && FAuthenticated) ReadMessages();
}

void TSessionBus::ReadAuthLine() {
  const size_t end = FIn.find("\r\n");
  if (end == std::string::npos) {
    // An answer may arrive in pieces, but one that passes 512 bytes without a line end is refused.
    if (FIn.size() > 512) Close();
    return;
  }
  const bool accepted = FIn.compare(0, 3, "OK ") == 0;
  FIn.erase(0, end + 2);
  if (!accepted) {
    Close();
    return;
  }
  FAuthenticated = true;
  // The bus expects binary messages right after this line, and Hello must be the first of them.
  // Call appends it to FOut and sends both.
  FOut += "BEGIN\r\n";
  Call(BusDaemonName, "/org/freedesktop/DBus", BusDaemonName, "Hello", {}, 0, [this](const TWireMessage* reply) {
    if (reply && reply->Type == wtMethodReturn && FOnReady) FOnReady();
  });
}

void TSessionBus::ReadMessages() {
  // Counts the bytes handled, so that FIn is trimmed once at the end, not after each message. A
  // callback may lead to Close, which empties FIn; hence Open() is checked before FIn is used
  // again.
  size_t used = 0;
  while (Open()) {
    const std::string_view rest = std::string_view(FIn).substr(used);
    const std::optional<size_t> size = WireMessageSize(rest, MaxMessage);
    // The message is not all here yet: its bytes stay in FIn until Receive brings more.
    if (!size || *size > rest.size()) break;
    const std::optional<TWireMessage> message = *size ? WireParse(rest.substr(0, *size)) : std::nullopt;
    if (!message) {
      Close();
      return;
    }
    used += *size;
    if (message->Type == wtMethodReturn || message->Type == wtError) {
      auto it = FPending.find(message->ReplySerial);
      if (it == FPending.end()) continue;
      const TReplyFn onReply = std::move(it->second.OnReply);
      FLoop.KillTimer(it->second.Timer);
      FPending.erase(it);
      onReply(&*message);
    } else if (message->Type == wtSignal && FOnSignal) {
      FOnSignal(*message);
    }
    // Calls to us go unanswered: we offer nothing on this bus.
  }
  if (Open()) FIn.erase(0, used);
}

void TSessionBus::UpdateEvents() {
  // POLLOUT is asked for just while something waits: an idle socket is nearly always writable and
  // would wake the loop without end.
  if (FWatch) FLoop.SetFdWatchEvents(FWatch, static_cast<short>(POLLIN | (FConnecting || !FOut.empty() ? POLLOUT : 0)));
}

void TSessionBus::Close() {
  if (!Open()) return;
  if (FWatch) FLoop.RemoveFdWatch(FWatch);
  FWatch = 0;
  FSocket.Reset();
  // Every question still open hears that no answer will come, then the owner that the bus is gone.
  std::vector<TReplyFn> unanswered;
  for (auto& [serial, pending] : FPending) {
    FLoop.KillTimer(pending.Timer);
    unanswered.push_back(std::move(pending.OnReply));
  }
  FPending.clear();
  FIn.clear();
  FOut.clear();
  // Posted, because Close can run deep inside Call or ReadMessages, whose callers still use this
  // object. The weak pointer expires with the object, so it is checked before the first callback
  // and after each one.
  FLoop.Post([alive = std::weak_ptr<bool>(FAlive), this, unanswered = std::move(unanswered)] {
    if (!alive.lock()) return;
    for (const TReplyFn& onReply : unanswered) {
      onReply(nullptr);
      if (!alive.lock()) return;
    }
    if (!FOnClosed) return;
    // A copy: the owner may destroy this, and the function with it.
    const std::function<void()> onClosed = FOnClosed;
    onClosed();
  });
}

}  // namespace plat::x11
