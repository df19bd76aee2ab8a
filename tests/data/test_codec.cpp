/*
 * Checks that Codec turns text into CP932 bytes and back. Each case must be encodable, must
 * produce exactly the listed hex bytes, and must decode to the expected text. Characters that
 * CP932 lacks must be reported as not encodable.
 */
#include "data/Codec.h"

#include <gtest/gtest.h>

TEST(Codec, AwkwardCharactersRoundTrip) {
    struct Case {
        const char* text;     // as typed
        const char* bytes;    // CP932, hex
        const char* readBack; // what the bytes decode to (nullptr: the text itself)
    } cases[] = {
        {"～", "8160", nullptr},
        {"〜", "8160", "～"}, // wave dash written as CP932's tilde
        {"∥", "8161", nullptr},
        {"‖", "8161", "∥"},
        {"－", "817C", nullptr},
        {"−", "817C", "－"},
        {"￠", "8191", nullptr},
        {"¢", "8191", "￠"},
        {"￡", "8192", nullptr},
        {"£", "8192", "￡"},
        {"￢", "81CA", nullptr},
        {"¬", "81CA", "￢"},
        {"―", "815C", nullptr},
        {"—", "815C", "―"},
        {"①", "8740", nullptr},
        {"㈱", "878A", nullptr},
        {"髙", "FBFC", nullptr},
        {"ﾊﾞｰｼﾞｮﾝ", "CADEB0BCDEAEDD", nullptr},
        {"\\", "5C", nullptr},
        {"~", "7E", nullptr},
        {"C:\\Rpic\\R1.jpg", "433A5C527069635C52312E6A7067", nullptr},
        {"ルパノ亭", "838B8370836D92E0", nullptr},
    };
    // Several entries share their bytes with a look-alike entry, so their round trip is not the
    // identity: they read back in the other entry's form. A null readBack means the text must come
    // back unchanged.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_TRUE(Codec::canEncodeCp932(text)) << c.text;
        const QByteArray b = Codec::toCp932(text);
        EXPECT_EQ(b.toHex().toUpper(), QByteArray(c.bytes)) << c.text;
        EXPECT_EQ(Codec::fromCp932(b), QString::fromUtf8(c.readBack ? c.readBack : c.text)) << c.text;
    }
    EXPECT_FALSE(Codec::canEncodeCp932(QStringLiteral("😀")));
    EXPECT_FALSE(Codec::canEncodeCp932(QStringLiteral("한")));
}
