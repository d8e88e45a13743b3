// SpacingLog: what a text's letter spacer (VLetterSpacer.h) asked in its
// last build, in order, and the answers, kept for the next build. Each
// question is a run of words: what kind of question it is and every input
// its answer depends on, bit for bit (a contour's shape by its serial, a
// placement by its numbers, where a letter was tried by the path's frame
// there). While a build asks what the log holds, the answers come from the
// log; from the first question that differs, in kind or in any input, the
// rest of the log is forgotten and the build's own answers are logged. A
// text rebuilt as it was (a new colour, solid after hollow) so tests no
// letter again, and one changed anywhere tests again from the first letter
// the change reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class SpacingLog {
 public:
  // A question's words; a float by its bits.
  class Question {
   public:
    static constexpr std::size_t kMostWords = 32;
    explicit Question(std::uint32_t kind) { Add(kind); }
    void Add(std::uint32_t word) {
      if (fCount < kMostWords) fWords[fCount] = word;
      ++fCount;
    }
    void Add(float value) {
      std::uint32_t word;
      std::memcpy(&word, &value, sizeof word);
      Add(word);
    }
    void Add(std::uint64_t value) { Add(std::uint32_t(value)), Add(std::uint32_t(value >> 32)); }
    // Whether every word was kept: a longer question is never answered from
    // the log.
    bool Whole() const { return fCount <= kMostWords; }

   private:
    friend class SpacingLog;
    std::uint32_t fWords[kMostWords];
    std::size_t fCount = 0;
  };

  // A build's first question is the log's first.
  void Rewind() {
    fAt = 0;
    fFollowing = true;
    fStopped = false;
  }
  // Whether every question of the build so far was the log's.
  bool Following() const { return fFollowing; }
  // The answer the log holds when the question is its next one; otherwise
  // false, and the log no longer followed.
  bool Known(const Question& question, std::uint32_t& answer);
  // Logs the answer to a question Known did not know.
  void Add(const Question& question, std::uint32_t answer);
  void Clear() {
    fWords.clear();
    Rewind();
  }

 private:
  std::vector<std::uint32_t> fWords; // each question's length, words and answer
  std::size_t fAt = 0;
  bool fFollowing = true;
  bool fStopped = false; // a question was not logged: nor are those after it
};
