#pragma once

#include <functional>
#include <utility>

namespace platform {

// A read-write reference to a value held elsewhere: get() returns the source's current value,
// set() stores into the source. A read-only binding ignores writes; a constant one always reads
// the value it was made with. Bindings are cheap to copy and every copy reaches the same source.
// Reads and writes run the caller's functions on the calling thread (the views call them on the
// main thread).
template <class T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Binding(Getter get, Setter set)
        : m_get(std::move(get))
        , m_set(std::move(set))
    {
    }

    // Reads through get; writes do nothing.
    static Binding readOnly(Getter get) { return Binding(std::move(get), Setter{}); }
    // Always reads value; writes do nothing.
    static Binding constant(T value)
    {
        return readOnly([value = std::move(value)] { return value; });
    }

    T get() const { return m_get(); }
    void set(const T& value) const
    {
        if (m_set)
            m_set(value);
    }
    bool isReadOnly() const { return !m_set; }

private:
    Getter m_get;
    Setter m_set;
};

} // namespace platform
