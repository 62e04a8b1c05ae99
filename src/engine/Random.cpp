/*
 * Draws random numbers from one 64-bit state that NextU32 advances and the other draws build on. A
 * seed therefore fixes the whole sequence, and adding or removing a draw shifts all later ones.
 */
#include "engine/Random.h"

namespace engine {

void Random::Seed(uint64_t seed) {
    m_state = 0;
    // The increment must be odd for the generator to reach its full period.
    m_inc = (seed << 1u) | 1u;
    NextU32();
    m_state += 0x853c49e6748fea9bULL ^ seed;
    NextU32();
}

uint32_t Random::NextU32() {
    uint64_t old = m_state;
    m_state = old * 6364136223846793005ULL + m_inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::Value01() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened first, since the difference of two ints can overflow an int. With span 3, limit is
    // 4294967295, so just one raw value is redrawn.
    auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Rejection keeps every value equally likely.
    uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = NextU32();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float max) {
    // 24 bits over [0, 1] inclusive, so both ends can come up.
    float t = static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
    return min + (max - min) * t;
}

ca::Vec3 Random::InsideUnitSphere() {
    for (;;) {
        ca::Vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (p.SqrLength() <= 1.f) return p;
    }
}

Random& Random::Shared() {
    static Random r;
    return r;
}

}  // namespace engine
