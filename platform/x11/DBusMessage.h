#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "x11/DBusLibrary.h"

namespace plat::x11 {

// Owns one reference to a message.
class TDBusMessage {
 public:
  TDBusMessage() = default;
  TDBusMessage(const TDBusLibrary& dbus, DBusMessage* message) : FDBus(&dbus), FMessage(message) {}
  ~TDBusMessage() { Reset(); }
  TDBusMessage(TDBusMessage&& other) noexcept
      : FDBus(other.FDBus), FMessage(std::exchange(other.FMessage, nullptr)) {}
  TDBusMessage& operator=(TDBusMessage&& other) noexcept {
    if (this != &other) {
      Reset();
      FDBus = other.FDBus;
      FMessage = std::exchange(other.FMessage, nullptr);
    }
    return *this;
  }
  TDBusMessage(const TDBusMessage&) = delete;
  TDBusMessage& operator=(const TDBusMessage&) = delete;

  DBusMessage* Get() const { return FMessage; }
  explicit operator bool() const { return FMessage != nullptr; }
  void Reset() {
    if (FMessage) FDBus->message_unref(FMessage);
    FMessage = nullptr;
  }

 private:
  const TDBusLibrary* FDBus = nullptr;
  DBusMessage* FMessage = nullptr;
};

// Appends arguments to a message, containers opened and closed in order.
class TDBusWriter {
 public:
  TDBusWriter(const TDBusLibrary& dbus, DBusMessage* message);

  TDBusWriter& String(const std::string& value);
  TDBusWriter& Path(const std::string& value);
  TDBusWriter& Int32(int32_t value);
  TDBusWriter& UInt32(uint32_t value);
  TDBusWriter& Int16(int16_t value);
  TDBusWriter& Boolean(bool value);
  TDBusWriter& Double(double value);
  // A struct, dict entry, array or variant; `signature` is the contents' for an array or variant.
  TDBusWriter& Open(int type, const char* signature = nullptr);
  TDBusWriter& Close();
  // False when libdbus ran out of memory on the way.
  bool Ok() const { return FOk; }

 private:
  TDBusWriter& Basic(int type, const void* value);

  const TDBusLibrary& FDBus;
  // Reserved once: an open container's iterator must not move while it is written.
  std::vector<DBusMessageIter> FIters;
  bool FOk = true;
};

// Reads a message's arguments in order; a mismatched type reads as empty.
class TDBusReader {
 public:
  TDBusReader(const TDBusLibrary& dbus, DBusMessage* message);

  int Type() const;
  bool Next();
  TDBusReader Recurse() const;
  std::string String() const;
  int32_t Int32() const;
  uint32_t UInt32() const;
  bool Boolean() const;

 private:
  TDBusReader(const TDBusLibrary& dbus, const DBusMessageIter& iter, bool valid)
      : FDBus(dbus), FIter(iter), FValid(valid) {}

  const TDBusLibrary& FDBus;
  mutable DBusMessageIter FIter{};
  // libdbus warns on standard error about any use of an iterator over nothing.
  bool FValid = false;
};

}  // namespace plat::x11
