/*
 * Replays recorded answers while a build's questions match, then cuts the log at the first
 * mismatch and appends from there.
 */
#include "model/text/SpacingLog.h"

#include <algorithm>

bool SpacingLog::Known(const Question& question, std::uint32_t& answer) {
  if (fFollowing && question.Whole()) {
    const std::size_t n = question.fCount;
    // A record is n + 2 words: with n = 3 at fAt 10, the answer is at 14 and the next record at
    // 15.
    if (fAt + n + 2 <= fWords.size() && fWords[fAt] == n &&
        std::equal(question.fWords, question.fWords + n,
                   fWords.begin() + std::ptrdiff_t(fAt + 1))) {
      answer = fWords[fAt + 1 + n];
      fAt += n + 2;
      return true;
    }
  }
  if (fFollowing) fWords.resize(fAt);
  fFollowing = false;
  return false;
}

void SpacingLog::Add(const Question& question, std::uint32_t answer) {
  if (fFollowing || fStopped) return;
  if (!question.Whole()) {
    fStopped = true;
    return;
  }
  fWords.push_back(std::uint32_t(question.fCount));
  fWords.insert(fWords.end(), question.fWords, question.fWords + question.fCount);
  fWords.push_back(answer);
  fAt = fWords.size();
}
