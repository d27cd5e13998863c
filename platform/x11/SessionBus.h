#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "x11/DBusWire.h"
#include "posix/Fd.h"
#include "x11/FdLoop.h"

namespace plat::x11 {

// A small connection of our own to the session bus, for the one question the gauge asks there
// (is assistive technology on?) and the signals that change the answer. libdbus would do it as
// well, but it brings libsystemd and its compression and crypto libraries into every gauge,
// well over the gauge's own size, on desktops where the answer is no. It speaks only a local
// socket (unix:path=, unix:abstract= or unix:runtime=yes); on any other address there is no
// answer.
// Nothing here waits: the socket is non-blocking, and what it cannot take now waits in the
// loop's poll for it to be writable.
class TSessionBus {
 public:
  // The answer, or null when the connection went before one came.
  using TReplyFn = std::function<void(const TWireMessage* reply)>;
  // As libdbus's own wait: an answer that has not come by then will not.
  static constexpr uint32_t ReplyTimeoutMs = 25000;

  // The session bus's address as libdbus finds it: the environment's, else the runtime
  // folder's "bus" where that is a socket of ours. Empty: there is none.
  static std::string Address(const char* environment, const char* runtimeDir);

  // runtimeDir resolves a "unix:runtime=yes" address.
  TSessionBus(IFdLoop& loop, const std::string& address, const std::string& runtimeDir = {});
  ~TSessionBus();
  TSessionBus(const TSessionBus&) = delete;
  TSessionBus& operator=(const TSessionBus&) = delete;

  bool Open() const { return FSocket.Valid(); }
  // Once the bus has taken us in (it answered our hello).
  void SetOnReady(std::function<void()> fn) { FOnReady = std::move(fn); }
  void SetOnSignal(std::function<void(const TWireMessage&)> fn) { FOnSignal = std::move(fn); }
  // The bus went away or refused us: runs from the loop, where the owner may destroy this.
  void SetOnClosed(std::function<void()> fn) { FOnClosed = std::move(fn); }

  // A method call with string arguments; onReply null: no answer wanted. onReply gets null
  // when no answer came within ReplyTimeoutMs or the connection went first.
  void Call(std::string_view destination, std::string_view path, std::string_view interface, std::string_view member,
            std::initializer_list<std::string_view> strings, uint8_t flags, TReplyFn onReply);

 private:
  void Ready(short revents);
  void Receive();
  void ReadAuthLine();
  void ReadMessages();
  void Flush();
  void Close();
  void UpdateEvents();
  void TimedOut(uint32_t serial);

  struct TPending {
    TReplyFn OnReply;
    uint32_t Timer;
  };

  IFdLoop& FLoop;
  posix::TFd FSocket;
  uint32_t FWatch = 0;
  bool FConnecting = false;
  bool FAuthenticated = false;
  std::string FIn, FOut;
  uint32_t FSerial = 0;
  std::map<uint32_t, TPending> FPending;
  std::function<void()> FOnReady;
  std::function<void(const TWireMessage&)> FOnSignal;
  std::function<void()> FOnClosed;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

}  // namespace plat::x11
