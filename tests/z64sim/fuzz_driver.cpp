// Runs the fuzz entry without libFuzzer (for compilers that lack it): every file of the corpus
// directories, then mutations of them and random inputs from a fixed salt.
#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr int kRounds = 20000;
constexpr size_t kMaxLength = 4096;

std::vector<std::vector<uint8_t>> load_corpus(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; ++i) {
    DIR* dir = opendir(argv[i]);
    if (!dir) continue;
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream in(std::string(argv[i]) + "/" + e->d_name, std::ios::binary);
      corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    closedir(dir);
  }
  return corpus;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> corpus = load_corpus(argc, argv);
  for (const auto& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());
  uint32_t state = 0x2545F491;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  std::vector<uint8_t> input;
  for (int round = 0; round < kRounds; ++round) {
    // Half the rounds flip a few bytes of a corpus entry, the rest are random through and through.
    if (!corpus.empty() && round % 2 == 0) {
      input = corpus[next() % corpus.size()];
      for (int flips = 1 + next() % 8; flips > 0 && !input.empty(); --flips) input[next() % input.size()] ^= uint8_t(next());
      if (next() % 4 == 0) input.resize(next() % (input.size() + 1));
    } else {
      input.resize(next() % kMaxLength);
      for (uint8_t& b : input) b = uint8_t(next());
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  printf("%zu corpus inputs and %d generated inputs ran clean\n", corpus.size(), kRounds);
  return 0;
}
