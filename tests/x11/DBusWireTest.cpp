// The session bus's wire format as the gauge speaks it, checked against libdbus: what we write,
// libdbus reads as meant, and what libdbus writes (a bus's answers and signals), we read.
#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "x11/DBusWire.h"

namespace plat::x11 {
namespace {

struct TUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using TMessagePtr = std::unique_ptr<DBusMessage, TUnref>;

// Gives the message as the bytes that would go over the bus. The serial has to be set first, as
// zero is not a valid one and nothing here sends the message. libdbus allocates the buffer, so it
// is copied and then freed with dbus_free.
std::string Marshal(DBusMessage* message) {
  char* data = nullptr;
  int length = 0;
  dbus_message_set_serial(message, 7);
  EXPECT_TRUE(dbus_message_marshal(message, &data, &length));
  std::string wire(data, static_cast<size_t>(length));
  dbus_free(data);
  return wire;
}

// For bytes libdbus is expected to accept: a refusal fails the test with libdbus's own reason and
// returns null, so callers still have to check the pointer.
TMessagePtr Demarshal(const std::string& wire) {
  DBusError error;
  dbus_error_init(&error);
  TMessagePtr message(dbus_message_demarshal(wire.data(), static_cast<int>(wire.size()), &error));
  EXPECT_FALSE(dbus_error_is_set(&error)) << error.message;
  dbus_error_free(&error);
  return message;
}

// An answer to GetAll: the two booleans among other properties of other types.
TMessagePtr StatusReply(bool isEnabled, bool screenReader) {
  TMessagePtr call(dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                                "GetAll"));
  // A method return takes its reply serial from the call it answers, so the call needs one before
  // the reply is made. The 41 is what the reading test later expects as ReplySerial.
  dbus_message_set_serial(call.get(), 41);
  TMessagePtr reply(dbus_message_new_method_return(call.get()));
  DBusMessageIter args, dict, entry, variant, inner;
  dbus_message_iter_init_append(reply.get(), &args);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  // Writes one entry: the key, then a variant of the given signature filled by the callback.
  // Containers are closed in the reverse of the order they were opened, as libdbus requires, and
  // the iterators can then serve the next entry.
  const auto add = [&](const char* name, const char* signature, auto write) {
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    write(variant);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dict, &entry);
  };
  // The 64-bit number must start at a multiple of 8, so seven bytes of padding follow the single
  // byte. A reader that skips this value without minding alignment ends up in the wrong place for
  // IsEnabled.
  add("Version", "(yx)", [&](DBusMessageIter& v) {
    const unsigned char small = 3;
    const dbus_int64_t big = -5;
    dbus_message_iter_open_container(&v, DBUS_TYPE_STRUCT, nullptr, &inner);
    dbus_message_iter_append_basic(&inner, DBUS_TYPE_BYTE, &small);
    dbus_message_iter_append_basic(&inner, DBUS_TYPE_INT64, &big);
    dbus_message_iter_close_container(&v, &inner);
  });
  add("IsEnabled", "b", [&](DBusMessageIter& v) {
    // A D-Bus boolean takes four bytes and libdbus reads that many through the pointer, so the C++
    // bool is copied into a dbus_bool_t first.
    const dbus_bool_t value = isEnabled;
    dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &value);
  });
  // Stands between the two booleans, so ScreenReaderEnabled is found only by a reader that steps
  // over a whole array of strings.
  add("Names", "as", [&](DBusMessageIter& v) {
    const char* name = "a name";
    dbus_message_iter_open_container(&v, DBUS_TYPE_ARRAY, "s", &inner);
    dbus_message_iter_append_basic(&inner, DBUS_TYPE_STRING, &name);
    dbus_message_iter_close_container(&v, &inner);
  });
  add("ScreenReaderEnabled", "b", [&](DBusMessageIter& v) {
    const dbus_bool_t value = screenReader;
    dbus_message_iter_append_basic(&v, DBUS_TYPE_BOOLEAN, &value);
  });
  dbus_message_iter_close_container(&args, &dict);
  return reply;
}

// Reads the two booleans as the gauge does; nullopt-like false in `ok` when the reader failed.
struct TStatus {
  // Ok tells whether the whole dictionary was read without an error. Entries counts every
  // property, those that are not booleans included, so a dictionary cut short shows up in the
  // count.
  bool Ok = false, IsEnabled = false, ScreenReader = false;
  int Entries = 0;
};
TStatus ReadStatus(const TWireMessage& message) {
  TStatus status;
  TWireReader in(message);
  in.Dictionary([&](const std::string& name, TWireReader& value) {
    ++status.Entries;
    // Returning without reading leaves the value to Dictionary, which has to step over it by
    // itself; that is how properties of other types are passed.
    if (value.Next() != 'b') return;
    if (name == "IsEnabled") status.IsEnabled = value.Boolean();
    if (name == "ScreenReaderEnabled") status.ScreenReader = value.Boolean();
  });
  // Asked only after the whole dictionary, since an error may come at any entry, after a boolean
  // has already been stored.
  status.Ok = in.Ok();
  return status;
}

// The same dictionary as libdbus reads it, from a message libdbus takes as valid; nullopt
// where it refuses the message or finds no dictionary there.
std::optional<TStatus> LibdbusStatus(const std::string& wire) {
  // Unlike in Demarshal, a refusal is an ordinary outcome here, because the bytes may have been
  // changed on purpose. The error is only freed and no expectation is made.
  DBusError error;
  dbus_error_init(&error);
  TMessagePtr message(dbus_message_demarshal(wire.data(), static_cast<int>(wire.size()), &error));
  dbus_error_free(&error);
  DBusMessageIter args, dict;
  // The order of the tests matters: the element type may be asked only of an array, and there is
  // an iterator to ask only when the message has arguments.
  if (!message || !dbus_message_iter_init(message.get(), &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY ||
      dbus_message_iter_get_element_type(&args) != DBUS_TYPE_DICT_ENTRY)
    return std::nullopt;
  TStatus status;
  dbus_message_iter_recurse(&args, &dict);
  for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
    DBusMessageIter entry, variant;
    dbus_message_iter_recurse(&dict, &entry);
    const char* name = nullptr;
    dbus_message_iter_get_basic(&entry, &name);
    dbus_message_iter_next(&entry);
    dbus_message_iter_recurse(&entry, &variant);
    // Counted before the type is looked at, as ReadStatus does, so the two counts can be compared.
    ++status.Entries;
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_BOOLEAN) continue;
    dbus_bool_t value = FALSE;
    dbus_message_iter_get_basic(&variant, &value);
    if (std::string(name) == "IsEnabled") status.IsEnabled = value;
    if (std::string(name) == "ScreenReaderEnabled") status.ScreenReader = value;
  }
  status.Ok = true;
  return status;
}

TEST(DBusWire, MethodCallsAreReadByLibdbusAsWritten) {
  struct TCase {
    uint8_t Flags;
    std::initializer_list<std::string_view> Strings;
  };
  // No strings, one string, and two of which the last is empty. The empty one still takes a length
  // and an end byte on the wire, so leaving it out would show in the signature and in the
  // arguments.
  for (const TCase& c : {TCase{0, {}}, TCase{WireNoReplyExpected, {"type='signal',arg0='org.a11y.Status'"}},
                         TCase{WireNoAutoStart, {"org.a11y.Status", ""}}}) {
    const std::string wire =
        WireMethodCall(9, c.Flags, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "GetAll", c.Strings);
    // The size worked out from the header has to be that of all the bytes written; the second
    // argument is the largest size accepted, here 1 MiB.
    ASSERT_EQ(WireMessageSize(wire, 1 << 20), wire.size());
    const TMessagePtr message = Demarshal(wire);
    ASSERT_TRUE(message);
    EXPECT_EQ(dbus_message_get_type(message.get()), DBUS_MESSAGE_TYPE_METHOD_CALL);
    EXPECT_EQ(dbus_message_get_serial(message.get()), 9U);
    EXPECT_STREQ(dbus_message_get_destination(message.get()), "org.a11y.Bus");
    EXPECT_STREQ(dbus_message_get_path(message.get()), "/org/a11y/bus");
    EXPECT_STREQ(dbus_message_get_interface(message.get()), "org.freedesktop.DBus.Properties");
    EXPECT_STREQ(dbus_message_get_member(message.get()), "GetAll");
    EXPECT_EQ(dbus_message_get_no_reply(message.get()), (c.Flags & WireNoReplyExpected) != 0);
    // The flag is the reverse of what libdbus reports: with the bit set, auto start is off.
    EXPECT_EQ(dbus_message_get_auto_start(message.get()), (c.Flags & WireNoAutoStart) == 0);
    // One s for each string, so two strings give ss and none gives an empty signature.
    EXPECT_EQ(std::string(dbus_message_get_signature(message.get())), std::string(c.Strings.size(), 's'));
    DBusMessageIter args;
    // False when there are no arguments, which suits the case without strings, as the loop then
    // never asks. Otherwise it tells before each read whether an argument is left.
    bool more = dbus_message_iter_init(message.get(), &args);
    for (std::string_view expected : c.Strings) {
      ASSERT_TRUE(more);
      const char* text = nullptr;
      dbus_message_iter_get_basic(&args, &text);
      EXPECT_EQ(text, expected);
      more = dbus_message_iter_next(&args);
    }
  }
}

TEST(DBusWire, AnAnswerIsReadPastPropertiesOfOtherTypes) {
  // In two of the three pairs the values differ, so a reader that swapped the two properties, or
  // gave both the same value, would fail.
  for (const auto& [isEnabled, screenReader] : {std::pair{true, false}, {false, true}, {false, false}}) {
    const std::string wire = Marshal(StatusReply(isEnabled, screenReader).get());
    ASSERT_EQ(WireMessageSize(wire, 1 << 20), wire.size());
    const std::optional<TWireMessage> message = WireParse(wire);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Type, wtMethodReturn);
    EXPECT_EQ(message->ReplySerial, 41U);
    const TStatus status = ReadStatus(*message);
    EXPECT_TRUE(status.Ok);
    // Version, IsEnabled, Names and ScreenReaderEnabled: the two that are not booleans were
    // stepped over and still counted.
    EXPECT_EQ(status.Entries, 4);
    EXPECT_EQ(status.IsEnabled, isEnabled);
    EXPECT_EQ(status.ScreenReader, screenReader);
  }
}

TEST(DBusWire, ASignalGivesItsHeaderAndArgumentsInOrder) {
  TMessagePtr signal(dbus_message_new_signal("/org/a11y/bus", "org.freedesktop.DBus.Properties", "PropertiesChanged"));
  // On a real bus the daemon fills in the sender. This message never passes through one, so it is
  // set by hand.
  dbus_message_set_sender(signal.get(), ":1.5");
  const char* interface = "org.a11y.Status";
  const char* name = "IsEnabled";
  const dbus_bool_t on = TRUE;
  DBusMessageIter args, dict, entry, variant, invalidated;
  dbus_message_iter_init_append(signal.get(), &args);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
  dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &on);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&dict, &entry);
  dbus_message_iter_close_container(&args, &dict);
  // Opened and closed with nothing inside. The empty array still has to be there, as it gives the
  // signature its final as and is the argument left over at the end of the test.
  dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &invalidated);
  dbus_message_iter_close_container(&args, &invalidated);

  const std::optional<TWireMessage> message = WireParse(Marshal(signal.get()));
  ASSERT_TRUE(message);
  EXPECT_EQ(message->Type, wtSignal);
  EXPECT_EQ(message->Path, "/org/a11y/bus");
  EXPECT_EQ(message->Interface, "org.freedesktop.DBus.Properties");
  EXPECT_EQ(message->Member, "PropertiesChanged");
  EXPECT_EQ(message->Sender, ":1.5");
  EXPECT_EQ(message->Signature, "sa{sv}as");
  // Arguments can only be taken in the order they were written, so the interface name has to be
  // read before the dictionary.
  TWireReader in(*message);
  EXPECT_EQ(in.String(), "org.a11y.Status");
  bool heard = false;
  in.Dictionary([&](const std::string& key, TWireReader& value) { heard = key == "IsEnabled" && value.Boolean(); });
  EXPECT_TRUE(in.Ok());
  EXPECT_TRUE(heard);
  // Read as the wrong type, an argument fails the reader rather than giving a value.
  EXPECT_EQ(in.String(), "");
  // What is left is an array of strings and not a string. The reader was still fine after the
  // dictionary, so this failure comes from the last read alone.
  EXPECT_FALSE(in.Ok());
}

TEST(DBusWire, WhatIsNotAWholeMessageIsNeverReadPastItsEnd) {
  const std::string wire = Marshal(StatusReply(true, true).get());
  // Three kinds of answer are checked here. Fifteen bytes are too few to tell, giving nullopt.
  // Sixteen hold the fixed header and the length of the fields after it, which is enough for the
  // full size. Zero means refused, either for being over the limit or for a first byte that names
  // no byte order.
  EXPECT_EQ(WireMessageSize(wire.substr(0, 15), 1 << 20), std::nullopt);
  EXPECT_EQ(WireMessageSize(wire.substr(0, 16), 1 << 20), wire.size());
  EXPECT_EQ(WireMessageSize(wire, wire.size() - 1), 0U);
  EXPECT_EQ(WireMessageSize("x" + wire.substr(1), 1 << 20), 0U);
  // Every cut through the body leaves a message whose reading fails or stops short, and
  // every byte changed anywhere leaves one that is refused, or read as libdbus reads it.
  const size_t body = wire.size() - WireParse(wire)->Body.size();
  for (size_t cut = body; cut < wire.size(); ++cut) {
    const std::optional<TWireMessage> message = WireParse(wire.substr(0, cut));
    if (message) {
      const TStatus status = ReadStatus(*message);
      // Failing and stopping short are both accepted. What must not happen is a cut message that
      // reads as complete, with all four entries and no error.
      EXPECT_FALSE(status.Ok && status.Entries == 4) << "cut at " << cut;
    }
  }
  // Counts the changed messages that both sides read, so the loop cannot pass merely because every
  // one of them was refused.
  int compared = 0;
  for (size_t at = 0; at < wire.size(); ++at)
    for (const char value : {'\0', '\x7f', '\xff'}) {
      std::string changed = wire;
      changed[at] = value;
      const std::optional<TWireMessage> message = WireParse(changed);
      if (!message) continue;
      const TStatus ours = ReadStatus(*message);
      const std::optional<TStatus> theirs = LibdbusStatus(changed);
      // Results are compared only where both readers accept the message. One refusing what the
      // other takes is not held against either.
      if (!ours.Ok || !theirs) continue;
      ++compared;
      EXPECT_EQ(ours.Entries, theirs->Entries) << "byte " << at << " made " << int(value);
      EXPECT_EQ(ours.IsEnabled, theirs->IsEnabled) << "byte " << at << " made " << int(value);
      EXPECT_EQ(ours.ScreenReader, theirs->ScreenReader) << "byte " << at << " made " << int(value);
    }
  // Most changes leave a message both read (a byte inside a name or a value's padding).
  EXPECT_GT(compared, 0);
}

TEST(DBusWire, OnlyALocalSocketIsTakenFromAnAddress) {
  using namespace std::string_literals;
  // An empty result means no usable socket. The abstract name begins with a zero byte, as Linux
  // marks such names, and the s suffix keeps it, where a plain literal would end there. Escapes
  // are decoded after the split at commas, so %2c becomes part of the path. In a list split by
  // semicolons an address of another kind is passed over for the next one. The escape %zz is not
  // hexadecimal, so that path is refused.
  const std::pair<const char*, std::string> cases[] = {
      {"unix:path=/run/user/1000/bus", "/run/user/1000/bus"},
      {"unix:abstract=/tmp/dbus-x1,guid=0123", "\0/tmp/dbus-x1"s},
      {"unix:guid=0123,path=/tmp/a%20b%2c", "/tmp/a b,"},
      {"tcp:host=localhost,port=4;unix:path=/tmp/bus", "/tmp/bus"},
      {"tcp:host=localhost,port=4", ""},
      {"unixexec:path=/bin/sh,argv1=-c", ""},
      {"autolaunch:", ""},
      {"unix:path=%zz", ""},
      {"unix:path=", ""},
      {"", ""},
  };
  for (const auto& [address, socket] : cases) EXPECT_EQ(WireSocketName(address), socket) << address;
}

}  // namespace
}  // namespace plat::x11
