#pragma once

// An allocator for large arrays that live for one piece of work (a sort, a save): from
// 256 KB on an array takes whole 2 MB pages of its own, advised for transparent huge pages,
// so that filling it costs a fault per 2 MB rather than per 4 KB; smaller ones come from the
// heap. Long-lived arrays keep the heap's allocator: a huge page is resident as a whole.

#include <cstddef>
#include <new>
#include <vector>

// Mapped memory for at least `bytes`, in whole 2 MB pages advised for huge pages; the same
// size goes back to UnmapLargePages.
char* MapLargePages(size_t bytes);
void UnmapLargePages(char* data, size_t bytes);

template <typename T> struct TPageAllocator {
    using value_type = T;
    static constexpr size_t MappedFrom = 256 * 1024;

    TPageAllocator() = default;
    template <typename U> TPageAllocator(const TPageAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        const size_t bytes = n * sizeof(T);
        if (bytes < MappedFrom)
            return static_cast<T*>(::operator new(bytes, std::align_val_t(alignof(T))));
        return reinterpret_cast<T*>(MapLargePages(bytes));
    }
    void deallocate(T* data, size_t n) noexcept {
        const size_t bytes = n * sizeof(T);
        if (bytes < MappedFrom)
            ::operator delete(data, std::align_val_t(alignof(T)));
        else
            UnmapLargePages(reinterpret_cast<char*>(data), bytes);
    }
    template <typename U> bool operator==(const TPageAllocator<U>&) const noexcept { return true; }
};

template <typename T> using TPageVector = std::vector<T, TPageAllocator<T>>;
