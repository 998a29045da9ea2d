/*
 * Ties a GObject's reference count to C++ scope: construction adopts a reference the caller
 * already owns, copying adds one, moving empties the source, and destruction drops it.
 */
#pragma once

#include <glib-object.h>
#include <utility>

// One owned reference to a GObject, for the modules that talk to GLib-based services.
template<typename T>
class GObjectRef
{
public:
    GObjectRef() = default;
    explicit GObjectRef(T *adopted)
        : m_object(adopted)
    {
    }
    GObjectRef(const GObjectRef &other)
        : m_object(other.m_object ? static_cast<T *>(g_object_ref(other.m_object)) : nullptr)
    {
    }
    GObjectRef(GObjectRef &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    // The by-value parameter holds its own reference before the swap, then releases the old
    // object, so self-assignment is harmless.
    GObjectRef &operator=(GObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GObjectRef()
    {
        if (m_object) {
            g_object_unref(m_object);
        }
    }

    T *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};
