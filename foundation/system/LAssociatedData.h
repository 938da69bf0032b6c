#pragma once
// LAssociatedData: attaches framework data to objects of the desktop layer
// (a content view to its LWindow, ...) without changing their classes.
//
// A side table keyed by (object address, key address). Keys are the addresses
// of one-byte statics, one per purpose:
//   static const char kWindowKey = 0;
//   LAssociatedData::SetData(window, view, &kWindowKey);
// Plain data is a pointer the table does not own. Direct values are owned
// (shared) and released when replaced or removed. One key holds one slot: a
// plain pointer or a direct value, whichever was set last. The desktop layer
// calls RemoveObject when an object is destroyed, so that a later object at
// the same address never sees stale entries. Safe from any thread.

#include <memory>

class LAssociatedData {
public:
    // No-op for a null object; a null pointer removes the entry.
    static void SetData(void* data, const void* object, const void* key);
    // The pointer held for the object under the key, or null.
    static void* GetData(const void* object, const void* key);
    // The same under the table's default key.
    static void SetData(void* data, const void* object);
    static void* GetData(const void* object);

    // Holds a shared value for the object under the key (no-op for a null
    // object; an empty value removes the entry).
    static void SetDataDirect(std::shared_ptr<void> value, const void* object, const void* key);
    static std::shared_ptr<void> GetDataDirect(const void* object, const void* key);

    // Forgets every entry of the object, releasing its direct values.
    static void RemoveObject(const void* object);
};
