/*
 * Wraps libdbus's message iterators for building and reading arguments. The writer keeps a stack
 * of iterators: values go to the innermost one, Open pushes a container and Close pops it, so each
 * Open needs its Close before the message is complete. The reader holds one iterator that Next
 * moves forward, while Recurse returns a separate reader for a container's contents.
 */
#include "x11/DBusMessage.h"

namespace plat::x11 {

namespace {
// Counts the message's own iterator too, so seven containers can be open at once.
constexpr size_t MaxDepth = 8;
}

TDBusWriter::TDBusWriter(const TDBusLibrary& dbus, DBusMessage* message) : FDBus(dbus) {
  FIters.reserve(MaxDepth);
  FIters.emplace_back();
  FDBus.message_iter_init_append(message, &FIters.back());
}

TDBusWriter& TDBusWriter::Basic(int type, const void* value) {
  // The short circuit makes the first failure stick: later appends no longer reach libdbus.
  FOk = FOk && FDBus.message_iter_append_basic(&FIters.back(), type, value);
  return *this;
}

TDBusWriter& TDBusWriter::String(const std::string& value) {
  // For string types libdbus wants the address of a char pointer, not the characters themselves.
  const char* text = value.c_str();
  return Basic(DBUS_TYPE_STRING, &text);
}

TDBusWriter& TDBusWriter::Path(const std::string& value) {
  const char* text = value.c_str();
  return Basic(DBUS_TYPE_OBJECT_PATH, &text);
}

TDBusWriter& TDBusWriter::Int32(int32_t value) { return Basic(DBUS_TYPE_INT32, &value); }

TDBusWriter& TDBusWriter::UInt32(uint32_t value) { return Basic(DBUS_TYPE_UINT32, &value); }

TDBusWriter& TDBusWriter::Int16(int16_t value) { return Basic(DBUS_TYPE_INT16, &value); }

TDBusWriter& TDBusWriter::Boolean(bool value) {
  // libdbus reads a four-byte dbus_bool_t through the pointer, wider than a C++ bool.
  const dbus_bool_t flag = value ? TRUE : FALSE;
  return Basic(DBUS_TYPE_BOOLEAN, &flag);
}

TDBusWriter& TDBusWriter::Double(double value) { return Basic(DBUS_TYPE_DOUBLE, &value); }

TDBusWriter& TDBusWriter::Open(int type, const char* signature) {
  if (FIters.size() >= MaxDepth) {
    FOk = false;
    return *this;
  }
  // This reference outlives the emplace_back below only because the size is under the reserved
  // capacity.
  DBusMessageIter& parent = FIters.back();
  FIters.emplace_back();
  FOk = FOk && FDBus.message_iter_open_container(&parent, type, signature, &FIters.back());
  return *this;
}

TDBusWriter& TDBusWriter::Close() {
  // The bottom iterator belongs to the message, so a Close without an Open fails instead of
  // popping it.
  if (FIters.size() < 2) {
    FOk = false;
    return *this;
  }
  DBusMessageIter& child = FIters.back();
  FOk = FOk && FDBus.message_iter_close_container(&FIters[FIters.size() - 2], &child);
  FIters.pop_back();
  return *this;
}

TDBusReader::TDBusReader(const TDBusLibrary& dbus, DBusMessage* message) : FDBus(dbus) {
  // A null message or one without arguments leaves the reader invalid, and Type then reports
  // DBUS_TYPE_INVALID.
  FValid = message && FDBus.message_iter_init(message, &FIter);
}

int TDBusReader::Type() const { return FValid ? FDBus.message_iter_get_arg_type(&FIter) : DBUS_TYPE_INVALID; }

bool TDBusReader::Next() {
  FValid = FValid && FDBus.message_iter_next(&FIter);
  return FValid;
}

// Leaves this reader on the container; a non-container or an empty one gives an invalid child.
TDBusReader TDBusReader::Recurse() const {
  DBusMessageIter child{};
  const int type = Type();
  if (type != DBUS_TYPE_ARRAY && type != DBUS_TYPE_STRUCT && type != DBUS_TYPE_VARIANT && type != DBUS_TYPE_DICT_ENTRY)
    return {FDBus, child, false};
  FDBus.message_iter_recurse(&FIter, &child);
  return {FDBus, child, FDBus.message_iter_get_arg_type(&child) != DBUS_TYPE_INVALID};
}

std::string TDBusReader::String() const {
  const int type = Type();
  if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH) return {};
  const char* text = nullptr;
  FDBus.message_iter_get_basic(&FIter, &text);
  return text ? text : "";
}

// Does not advance. A mismatch also gives 0, so check Type where a real 0 matters.
int32_t TDBusReader::Int32() const {
  if (Type() != DBUS_TYPE_INT32) return 0;
  dbus_int32_t value = 0;
  FDBus.message_iter_get_basic(&FIter, &value);
  return value;
}

uint32_t TDBusReader::UInt32() const {
  if (Type() != DBUS_TYPE_UINT32) return 0;
  dbus_uint32_t value = 0;
  FDBus.message_iter_get_basic(&FIter, &value);
  return value;
}

bool TDBusReader::Boolean() const {
  if (Type() != DBUS_TYPE_BOOLEAN) return false;
  dbus_bool_t value = FALSE;
  FDBus.message_iter_get_basic(&FIter, &value);
  return value != FALSE;
}

}  // namespace plat::x11
