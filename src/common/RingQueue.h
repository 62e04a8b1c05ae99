/*
 * Keeps the items in a vector used as a ring: m_head is the slot of the oldest, m_size the count,
 * and positions wrap modulo the buffer size. Pushing may call Grow, which moves the items and
 * invalidates references to them.
 */
#pragma once
// A first-in first-out queue on one growing buffer: once it has held its largest size it
// never allocates again (std::deque frees and allocates blocks as items cycle through).

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ca {

// T must be default constructible and move assignable, since unused slots hold default values.
template <class T>
class RingQueue {
public:
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }

    // Taking v by value lets an element of this same queue be pushed even if Grow replaces the
    // buffer.
    void push_back(T v) {
        if (m_size == m_buf.size()) Grow();
        // With 16 slots, head 14 and 3 items, the new one goes to slot 1.
        m_buf[(m_head + m_size) % m_buf.size()] = std::move(v);
        ++m_size;
    }
    template <class... A>
    void emplace_back(A&&... a) {
        push_back(T(std::forward<A>(a)...));
    }
    T& front() {
        if (m_size == 0) throw std::out_of_range("RingQueue::front on an empty queue");
        return m_buf[m_head];
    }
    void pop_front() {
        if (m_size == 0) throw std::out_of_range("RingQueue::pop_front on an empty queue");
        // Resetting the slot releases what the item held now, not when the slot is reused.
        m_buf[m_head] = T{};
        m_head = (m_head + 1) % m_buf.size();
        --m_size;
    }
    // The buffer keeps its capacity.
    void clear() {
        while (!empty()) pop_front();
    }
    // Oldest first.
    const T& operator[](size_t i) const {
        // This check also prevents a modulo by zero before the first push.
        if (i >= m_size) throw std::out_of_range("RingQueue index out of range");
        return m_buf[(m_head + i) % m_buf.size()];
    }

    // Oldest to newest.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator() = default;
        // Holds a position, not an address, so after pop_front the same iterator refers to the
        // next newer item.
        const_iterator(const RingQueue* q, size_t i) : m_q(q), m_i(i) {}
        const T& operator*() const { return (*m_q)[m_i]; }
        const T* operator->() const { return &(*m_q)[m_i]; }
        const_iterator& operator++() {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_q == o.m_q && m_i == o.m_i; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }

    private:
        const RingQueue* m_q = nullptr;
        size_t m_i = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

private:
    void Grow() {
        std::vector<T> bigger(m_buf.empty() ? 16 : m_buf.size() * 2);
        // Unrolls the ring so the oldest item lands in slot 0, matching the head reset below.
        for (size_t i = 0; i < m_size; ++i) bigger[i] = std::move(m_buf[(m_head + i) % m_buf.size()]);
        m_buf = std::move(bigger);
        m_head = 0;
    }
    std::vector<T> m_buf;
    size_t m_head = 0;
    size_t m_size = 0;
};

}  // namespace ca
