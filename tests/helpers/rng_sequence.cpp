// Prints draws of the engine's random streams, for comparing builds: the
// 128-bit multiply and its 32-bit fallback must give the same numbers.
#include <cstdint>
#include <cstdio>

#include "engine/random.hpp"

int main() {
  using velutra::engine::Rng;
  // Small bounds, bounds just past a power of two (many rejections) and
  // bounds near 2^64.
  const std::uint64_t bounds[] = {1,
                                  2,
                                  3,
                                  10,
                                  1000003,
                                  (std::uint64_t(1) << 32) + 1,
                                  (std::uint64_t(1) << 63) + 1,
                                  0xffffffffffffffffULL,
                                  0x9e3779b97f4a7c15ULL};
  for (std::uint64_t seed = 0; seed < 3; ++seed) {
    Rng rng(seed, 7, 11);
    for (const std::uint64_t bound : bounds) {
      for (int k = 0; k < 200; ++k) std::printf("%llu\n", static_cast<unsigned long long>(rng.below(bound)));
    }
    std::printf("%.17g\n", rng.uniform());
  }
  std::printf("%s multiply\n", velutra::engine::kNativeWide ? "native" : "portable");
  return 0;
}
