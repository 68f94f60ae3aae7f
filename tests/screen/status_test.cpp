#include "fixture.h"

TEST_F(Views, StatusLine) {
  struct Case {
    uint8_t tempo, oct, cv, pat, ord;
    uint16_t size;
    const char* line;
  } cases[] = {
      {6, 3, 17, 10, 0, 300,
       "  Tempo: 6    Octave: 3    Voice: 11    Pattern: 0A    Order: 00    Size: 012C  "},
      // A tempo from a song file above 15 takes two digits; the one after it
      // must not linger when the tempo is back to one digit.
      {0xA8, 6, 9, 0, 64, 1092,
       "  Tempo: A8   Octave: 6    Voice: 09    Pattern: 00    Order: 40    Size: 0444  "},
      {15, 0, 0, 127, 127, 0xFFFF,
       "  Tempo: F    Octave: 0    Voice: 00    Pattern: 7F    Order: 7F    Size: FFFF  "},
  };
  for (const Case& c : cases) {
    v->TEMPO = c.tempo, v->OCT = c.oct, v->CV = c.cv, v->PAT = c.pat, v->ORD = c.ord,
    v->SIZE = c.size;
    putstat(*v);
    EXPECT_EQ(c.line, text(49, 0, 80));
    for (int col = 0; col < 80; col++) ASSERT_EQ(0x4E, at(49, col));
  }
}
