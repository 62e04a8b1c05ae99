#pragma once
// The one shared random generator. Its own algorithm (PCG32) so that every platform and
// standard library draws the same sequence for the same seed.

#include <cstdint>

#include "common/Vec.h"

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed);
    uint32_t NextU32();
    // [0, 1)
    float Value01();
    // Integers: lower bound included, upper excluded. An empty range returns min.
    int Range(int min, int maxExclusive);
    // Floats: both ends included.
    float Range(float min, float max);
    ca::Vec3 InsideUnitSphere();

    // The generator the game shares; reseeded by the world.
    static Random& Shared();

private:
    uint64_t m_state = 0;
    uint64_t m_inc = 0;
};

}  // namespace engine
