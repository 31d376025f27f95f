// A voice in a running game plays at the levels of the system file read at start-up: its
// character's own volume on top of the voice volume, and nothing while the character's voice or
// its voice group is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/app_base.h"
#include "app/game_parts.h"
#include "audio/volume.h"
#include "audio_fixture.h"
#include "persist/system_file.h"
#include "platform/sjis.h"
#include "support/headless_test.h"

namespace nem {
namespace {

// The loudest sample of the mix while "aa0001" (one second of 8000, mono) plays with `edit`
// applied to the stored settings.
int LoudestVoiceSample(const std::function<void(Settings&)>& edit) {
  test::TempDir game;
  test::WriteFile(game / "cv/aa0001.wav", test::WaveBytes(44100, 1, std::vector<int16_t>(44100, 8000)));
  test::WriteFile(game / "txt/START.TXT",
                  Utf8ToSjis("::START\r\nwait(100)\r\ncvon(\"aa0001\")\r\nwait(5000)\r\n::END\r\n"));
  SystemData stored;
  edit(stored.settings);
  const std::vector<uint8_t> bytes = EncodeSystemFile(stored);
  test::WriteFile(game / "save/system.dat", std::string(bytes.begin(), bytes.end()));
  auto options = test::GameOptions(game.path(), {}, 4500);
  options.keep_audio = true;
  platform::headless::HeadlessPlatform platform(options);
  {
    CAppBase app(platform, GameParts());
    app.Main();
  }
  int loudest = 0;
  for (int16_t s : platform.audio_samples()) loudest = std::max(loudest, std::abs(int{s}));
  return loudest;
}

int Expected(int attenuation) {
  return 8000 * audio::VolumeGain(audio::AttenuationToVolume(attenuation)) >> 15;
}

TEST(VoiceSettings, TheStoredCharacterVolumeReachesTheVoice) {
  struct Case {
    const char* name;
    std::function<void(Settings&)> edit;
    int loudest;
  };
  const Case cases[] = {
      {"first start: aa at 22", [](Settings&) {}, Expected(22)},
      {"aa at 60", [](Settings& s) { s[Settings::kSpeakerVolume + 0] = 60; }, Expected(60)},
      {"voice 50, aa 60",
       [](Settings& s) {
         s[Settings::kVoiceVolume] = 50;
         s[Settings::kSpeakerVolume + 0] = 60;
       },
       Expected(audio::CombineVoiceAttenuation(50, 60))},
      {"another character's volume", [](Settings& s) { s[Settings::kSpeakerVolume + 4] = 90; }, Expected(22)},
      {"aa's voice off", [](Settings& s) { s[Settings::kSpeakerOn + 0] = 0; }, 0},
      {"the first voice group off", [](Settings& s) { s[Settings::kVoiceGroups] = 2; }, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(LoudestVoiceSample(c.edit), c.loudest, 1) << c.name;
  }
}

}  // namespace
}  // namespace nem
