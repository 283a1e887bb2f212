/*
 * Writes the question, parks the cursor behind it and reads keys until one settles the answer,
 * which is then echoed at that spot.
 */
#include "kit/ask.h"

#include "kit/keyboard.h"
#include "kit/screen.h"

bool AskYesNo(const ShortStr& question, int row, int column, uint8_t attr, char default_answer) {
  WriteAt(question, row, column, attr);
  int answer_column = column + question.Length();
  // MoveCursor counts from the text window's corner: absolute column 10 in a window starting at 5
  // becomes 6.
  MoveCursor(answer_column - text_window.left + 1, row - text_window.top + 1);
  char answer = 0;
  while (answer == 0) {
    uint8_t key = GetKey();
    if (key == 0) {
      GetKey();  // an extended key's scan code: no answer either
    } else if (key == 'y' || key == 'Y') {
      answer = 'Y';
    } else if (key == 'n' || key == 'N') {
      answer = 'N';
    } else if (key == '\r' && (default_answer == 'Y' || default_answer == 'N')) {
      answer = default_answer;
    }
  }
  FillAt(1, answer, row, answer_column, attr);
  return answer == 'Y';
}
