#pragma once
// A Fenwick tree of non-negative counts: prefix sums, point updates and "which element holds
// the k-th unit" in O(log n), and appending an element in O(log n). The slot table keeps one
// per ring (free flags) and one over rings (taken slots per ring).

#include <bit>
#include <vector>

namespace ca::detail {

class CountTree {
public:
    int Size() const { return static_cast<int>(m_tree.size()) - 1; }

    // n elements, each equal to value.
    void Reset(int n, int value) {
        m_tree.assign(static_cast<size_t>(n) + 1, 0);
        for (int i = 1; i <= n; ++i) m_tree[static_cast<size_t>(i)] = value * LowBit(i);
    }

    void PushBack(int value) {
        const int i = Size() + 1;
        // Node i covers elements (i - lowbit(i), i]; all but the new one are already summed.
        m_tree.push_back(value + Prefix(i - 1) - Prefix(i - LowBit(i)));
    }

    void Add(int index, int delta) {
        for (int i = index + 1; i <= Size(); i += LowBit(i)) m_tree[static_cast<size_t>(i)] += delta;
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

    // For trees of 0/1 elements: the index of the k-th element that is 0. Requires
    // 0 <= k < number of zeros.
    int FindKthZero(int k) const {
        int pos = 0;
        for (int step = TopStep(); step > 0; step >>= 1) {
            const int next = pos + step;
            // Descending from the top, node next covers exactly step elements.
            if (next <= Size()) {
                const int zeros = step - m_tree[static_cast<size_t>(next)];
                if (zeros <= k) {
                    pos = next;
                    k -= zeros;
                }
            }
        }
        return pos;
    }

private:
    static int LowBit(int i) { return i & -i; }
    int TopStep() const {
        return Size() > 0 ? static_cast<int>(std::bit_floor(static_cast<unsigned>(Size()))) : 0;
    }

    std::vector<int> m_tree{0};  // 1-based; m_tree[0] unused
};

}  // namespace ca::detail
