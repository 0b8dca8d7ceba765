// A stable sort for the per-frame lists (terrain patches, draw lists) that takes no heap memory
// once its scratch room has grown to the longest list sorted: std::stable_sort asks for a
// temporary buffer on every call. Equal elements keep their order, so the result is the one
// std::stable_sort gives.
#pragma once

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

// Sorts [first, first + n) by less (a strict weak order), equal elements in their order.
template <class T, class Less> void StableSortList(T* first, size_t n, Less less) {
    static_assert(std::is_trivially_copyable_v<T>, "for plain list entries");
    constexpr size_t kRun = 16;
    if (n < 2) return;
    // Runs of kRun by insertion, which is stable: an element moves only past greater ones.
    for (size_t r = 0; r < n; r += kRun) {
        const size_t end = std::min(n, r + kRun);
        for (size_t i = r + 1; i < end; ++i) {
            const T v = first[i];
            size_t j = i;
            for (; j > r && less(v, first[j - 1]); --j)
                first[j] = first[j - 1];
            first[j] = v;
        }
    }
    if (n <= kRun) return;
    // Then merges of neighbouring runs, back and forth between the list and the scratch room;
    // on a tie the left run's element goes first.
    static thread_local std::vector<T> scratch;
    if (scratch.size() < n) scratch.resize(n);
    T* from = first;
    T* to = scratch.data();
    for (size_t width = kRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            size_t a = lo, b = mid, o = lo;
            while (a < mid && b < hi)
                to[o++] = less(from[b], from[a]) ? from[b++] : from[a++];
            while (a < mid)
                to[o++] = from[a++];
            while (b < hi)
                to[o++] = from[b++];
        }
        std::swap(from, to);
    }
    if (from != first) std::copy(from, from + n, first);
}
