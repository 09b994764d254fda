// util::ScopedArray: owner of one array allocated with new[].
#ifndef ZEMBO_UTIL_SCOPED_ARRAY_H
#define ZEMBO_UTIL_SCOPED_ARRAY_H

namespace util {

// Holds at most one array from new[] (or nothing, as null) and releases it
// with delete[] when it is replaced or the holder is destroyed.
template <typename T>
class ScopedArray {
public:
    // Takes ownership of pArray (may be null).
    explicit ScopedArray(T* pArray = nullptr) : m_pArray(pArray) {}

    // Releases the held array.
    ~ScopedArray() { reset(nullptr); }

    ScopedArray(const ScopedArray&) = delete;
    ScopedArray& operator=(const ScopedArray&) = delete;

    // The held pointer; null when empty.
    T* get() const { return m_pArray; }

    // When pArray differs from the held pointer, releases the held array and
    // holds pArray; with the same pointer nothing happens.
    void reset(T* pArray)
    {
        if (pArray != m_pArray) {
            delete[] m_pArray;
            m_pArray = pArray;
        }
    }

    // Element at index of the held array; no bounds check.
    T& operator[](int index) const { return m_pArray[index]; }

private:
    T* m_pArray;
};

}  // namespace util

#endif  // ZEMBO_UTIL_SCOPED_ARRAY_H
