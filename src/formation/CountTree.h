#pragma once
// Fenwick trees: prefix sums, point updates and "which element holds the k-th unit" in
// O(log n). The slot table keeps a FlagTree per ring (taken flags) and a CountTree over rings
// (taken slots per ring).

#include <bit>
#include <vector>

namespace ca::detail {

// Non-negative counts; elements can be appended.
class CountTree {
public:
    int Size() const { return static_cast<int>(m_tree.size()) - 1; }

    void PushBack(int value) {
        const int i = Size() + 1;
        // Node i covers elements (i - lowbit(i), i]; all but the new one are already summed.
        m_tree.push_back(value + Prefix(i - 1) - Prefix(i - LowBit(i)));
    }

    void Add(int index, int delta) {
        for (int i = index + 1; i <= Size(); i += LowBit(i))
            m_tree[static_cast<size_t>(i)] += delta;
    }

    // Sum of the first count elements.
    int Prefix(int count) const {
        int s = 0;
        for (int i = count; i > 0; i -= LowBit(i)) s += m_tree[static_cast<size_t>(i)];
        return s;
    }

    struct Found {
        int index;  // element holding unit k
        int rest;   // k minus the units of the elements before it
    };
    // Requires 0 <= k < total.
    Found FindKth(int k) const {
        int pos = 0;
        for (int step = TopStep(); step > 0; step >>= 1) {
            const int next = pos + step;
            if (next <= Size() && m_tree[static_cast<size_t>(next)] <= k) {
                pos = next;
                k -= m_tree[static_cast<size_t>(next)];
            }
        }
        return {pos, k};
    }

private:
    static int LowBit(int i) { return i & -i; }
    int TopStep() const {
        return Size() > 0 ? static_cast<int>(std::bit_floor(static_cast<unsigned>(Size()))) : 0;
    }

    std::vector<int> m_tree{0};  // 1-based; m_tree[0] unused
};

// A fixed number of 0/1 flags, padded with clear flags to a power of two so that a descent
// needs no bounds test. The padding lies after every real flag, so the k-th set or clear flag
// for a k within the real ones is never found in it.
class FlagTree {
public:
    // n flags, all clear.
    void Reset(int n) {
        m_cap = n > 0 ? static_cast<int>(std::bit_ceil(static_cast<unsigned>(n))) : 0;
        m_tree.assign(static_cast<size_t>(m_cap) + 1, 0);
    }

    // delta +1 sets a clear flag, -1 clears a set one.
    void Add(int index, int delta) {
        for (int i = index + 1; i <= m_cap; i += LowBit(i)) m_tree[static_cast<size_t>(i)] += delta;
    }

    // Index of the k-th set flag; requires 0 <= k < number of set flags.
    int FindKthSet(int k) const {
        int pos = 0;
        for (int step = m_cap / 2; step > 0; step >>= 1) {
            const int units = m_tree[static_cast<size_t>(pos + step)];
            if (units <= k) {
                pos += step;
                k -= units;
            }
        }
        return pos;
    }

    // Index of the k-th clear flag; requires 0 <= k < number of clear flags.
    int FindKthClear(int k) const {
        int pos = 0;
        // Node pos + step covers exactly step flags.
        for (int step = m_cap / 2; step > 0; step >>= 1) {
            const int clear = step - m_tree[static_cast<size_t>(pos + step)];
            if (clear <= k) {
                pos += step;
                k -= clear;
            }
        }
        return pos;
    }

private:
    static int LowBit(int i) { return i & -i; }

    int m_cap = 0;
    std::vector<int> m_tree{0};
};

}  // namespace ca::detail
