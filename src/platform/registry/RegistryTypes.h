#pragma once

#include <cstdint>

// Handles, result codes, value types and access rights of the registry functions, with the
// numbers the Windows registry uses, so that code written against those functions reads the same.
namespace platform::registry {

using HKey = std::uint32_t;
using LResult = std::int32_t;

// Predefined roots. HKEY_CLASSES_ROOT is the view of HKEY_LOCAL_MACHINE\Software\Classes.
constexpr HKey HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKey HKEY_CURRENT_USER = 0x80000001u;
constexpr HKey HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKey HKEY_USERS = 0x80000003u;
constexpr HKey HKEY_CURRENT_CONFIG = 0x80000005u;

// Result codes.
constexpr LResult ERROR_SUCCESS = 0;
constexpr LResult ERROR_FILE_NOT_FOUND = 2;     // key or value missing
constexpr LResult ERROR_ACCESS_DENIED = 5;      // no right for what was asked; also a key with subkeys to delete
constexpr LResult ERROR_INVALID_HANDLE = 6;
constexpr LResult ERROR_INVALID_PARAMETER = 87; // bad name, oversized or malformed data
constexpr LResult ERROR_BAD_PATHNAME = 161;     // empty level in a key path
constexpr LResult ERROR_MORE_DATA = 234;        // a buffer is too small; the size needed is returned
constexpr LResult ERROR_NO_MORE_ITEMS = 259;    // enumeration has ended
constexpr LResult ERROR_BADDB = 1009;           // the store file cannot be read as a registry file
constexpr LResult ERROR_CANTWRITE = 1013;       // the store file could not be replaced
constexpr LResult ERROR_KEY_DELETED = 1018;     // the key of an open handle is gone

// Value types.
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_MULTI_SZ = 7;
constexpr std::uint32_t REG_QWORD = 11;

// Access rights of a key handle.
constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr std::uint32_t KEY_NOTIFY = 0x0010;
constexpr std::uint32_t KEY_CREATE_LINK = 0x0020;
constexpr std::uint32_t DELETE_ACCESS = 0x00010000;
constexpr std::uint32_t READ_CONTROL = 0x00020000;
constexpr std::uint32_t WRITE_DAC = 0x00040000;
constexpr std::uint32_t WRITE_OWNER = 0x00080000;
constexpr std::uint32_t KEY_READ = 0x00020019;
constexpr std::uint32_t KEY_WRITE = 0x00020006;
constexpr std::uint32_t KEY_ALL_ACCESS = 0x000F003F;
// The rights that change the store; asking for any of them needs write access to the store.
constexpr std::uint32_t KEY_WRITE_RIGHTS =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE_ACCESS | WRITE_DAC | WRITE_OWNER;

// Dispositions of regCreateKeyEx.
constexpr std::uint32_t REG_CREATED_NEW_KEY = 1;
constexpr std::uint32_t REG_OPENED_EXISTING_KEY = 2;

// Limits: names as the Windows registry allows them; data and file sizes so that a damaged or
// hostile file is refused with a message instead of exhausting memory.
constexpr int kMaxKeyNameLength = 255;
constexpr int kMaxValueNameLength = 16383;
constexpr int kMaxKeyDepth = 512;
constexpr std::uint32_t kMaxValueDataBytes = 1024u * 1024u;
constexpr long long kMaxStoreFileBytes = 64ll * 1024 * 1024;

} // namespace platform::registry
