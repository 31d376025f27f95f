// The sound part's view of the voice characters: each listed prefix with its own volume and
// switch from the settings, and the voice groups that silence a whole group.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "persist/settings.h"

namespace nem {
namespace {

std::map<std::string, SoundLevels::Speaker> SpeakersOf(const Settings& settings) {
  std::map<std::string, SoundLevels::Speaker> out;
  for (const SoundLevels::Speaker& s : SoundLevelsOf(settings).speakers) out[s.prefix] = s;
  return out;
}

TEST(VoiceSpeakers, EachPrefixTakesItsCharactersVolumeAndSwitch) {
  Settings settings = Settings::Defaults();
  auto defaults = SpeakersOf(settings);
  ASSERT_EQ(defaults.size(), 12u);
  for (const auto& [prefix, s] : defaults) {
    EXPECT_EQ(s.attenuation, 22) << prefix;
    EXPECT_TRUE(s.on) << prefix;
  }
  // Characters 0 ... 3 are aa, vaa, da, db; 4 ... 11 are ga and ha ... hg.
  settings[Settings::kSpeakerVolume + 1] = 70;
  settings[Settings::kSpeakerOn + 3] = 0;
  settings[Settings::kSpeakerVolume + 4] = 5;
  settings[Settings::kSpeakerVolume + 11] = 90;
  auto speakers = SpeakersOf(settings);
  EXPECT_EQ(speakers["vaa"].attenuation, 70);
  EXPECT_EQ(speakers["aa"].attenuation, 22);
  EXPECT_FALSE(speakers["db"].on);
  EXPECT_TRUE(speakers["da"].on);
  EXPECT_EQ(speakers["ga"].attenuation, 5);
  EXPECT_EQ(speakers["hg"].attenuation, 90);
}

TEST(VoiceSpeakers, AVoiceGroupSwitchedOffSilencesItsCharacters) {
  struct Case {
    int groups;
    bool first_on, second_on;
  };
  for (const Case c :
       {Case{3, true, true}, Case{1, true, false}, Case{2, false, true}, Case{0, false, false}}) {
    Settings settings = Settings::Defaults();
    settings[Settings::kVoiceGroups] = c.groups;
    auto speakers = SpeakersOf(settings);
    for (const char* p : {"aa", "vaa", "da", "db"}) EXPECT_EQ(speakers[p].on, c.first_on) << p << c.groups;
    for (const char* p : {"ga", "ha", "hd", "hg"}) EXPECT_EQ(speakers[p].on, c.second_on) << p << c.groups;
  }
}

}  // namespace
}  // namespace nem
