#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "shell/VyConnectInfo.h"
#include "tests/support/TestSupport.h"

TEST(ConnectInfo, GetConnectValueFindsKeysWithoutRegardToCase) {
  struct Case {
    const char* key;
    const char* connect;
    const char* value;
  } cases[] = {
      {"UID", "DSN=MQIS;uid=Abc;PWD=x;DATABASE=master", "Abc"},
      {"PWD", "DSN=MQIS;UID=sa;PWD=Secret", "Secret"},        // last value, no ";"
      {"PWD", "DSN=MQIS;UID=sa", ""},                         // absent
      {"PWD", "DSN=MQIS;UID=sa;PWD={a;b=c};DATABASE=x", "a;b=c"},  // braced by the driver
      {"UID", "DSN=MQIS;UID=joe;APP=x", "joe"},               // a text the parser refuses
  };
  for (const Case& c : cases) EXPECT_EQ(GetConnectValue(c.key, c.connect), c.value) << c.connect;
}

TEST(ConnectInfo, RecordComparesIgnoringCaseAndBracesAwkwardValues) {
  CVyConnectInfo a, b;
  EXPECT_EQ(a.GetConnectString(), "DSN=MQIS;UID=sa;PWD=;DATABASE=master");
  b.m_sDataSource = "mqis";
  b.m_sUserName = "SA";
  b.m_sDatabase = "MASTER";
  EXPECT_TRUE(a.IsSame(b));
  b.m_sPassword = "x";
  EXPECT_FALSE(a.IsSame(b));
  // A password cannot bring in a key of its own.
  a.m_sPassword = "x;DATABASE=other";
  EXPECT_EQ(GetConnectValue("DATABASE", a.GetConnectString()), "master");
  EXPECT_EQ(GetConnectValue("PWD", a.GetConnectString()), "x;DATABASE=other");
}

TEST(ConnectInfo, DefaultLoginComesFromTheSettings) {
  vy::test::ScopedDataDir dir;
  vy::reg::Reload();
  CVyConnectInfo plain;
  EXPECT_EQ(plain.m_sUserName, "sa");
  EXPECT_EQ(plain.m_sPassword, "");
  ASSERT_TRUE(SetLoginSetting("DefaultUser", "office"));
  ASSERT_TRUE(SetProtectedLoginSetting("DefaultPassword", "pw1"));
  EXPECT_NE(GetLoginSetting("DefaultPassword", ""), "pw1");  // never in clear
  CVyConnectInfo set;
  EXPECT_EQ(set.m_sUserName, "office");
  EXPECT_EQ(set.m_sPassword, "pw1");
  EXPECT_EQ(set.m_sDataSource, "MQIS");
  EXPECT_EQ(set.m_sDatabase, "master");
  vy::reg::Reload();
}

TEST(ConnectInfo, ProtectedTextOpensOnlyForTheSameUser) {
  std::string value, back;
  {
    vy::test::ScopedDataDir dir;
    // A clear text long enough that random cipher text never holds it by chance.
    const std::string secret = "口令pw-secret-7391";
    value = ProtectForUser(secret);
    ASSERT_TRUE(IsProtectedValue(value));
    EXPECT_EQ(value.find("pw-secret"), std::string::npos);
    EXPECT_NE(ProtectForUser(secret), value);  // a fresh nonce each time
    ASSERT_TRUE(UnprotectForUser(value, back));
    EXPECT_EQ(back, secret);
    struct stat st;
    ASSERT_EQ(::stat(vy::NativePath(vy::ConfigDir() + "/user.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::string tampered = value;
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    EXPECT_FALSE(UnprotectForUser(tampered, back));
    EXPECT_EQ(back, "");
    // A key file others may read is not used.
    ::chmod(vy::NativePath(vy::ConfigDir() + "/user.key").c_str(), 0644);
    EXPECT_FALSE(UnprotectForUser(value, back));
    EXPECT_EQ(ProtectForUser("x"), "");
  }
  // Another user (another configuration folder with its own key).
  vy::test::ScopedDataDir other;
  EXPECT_FALSE(UnprotectForUser(value, back));
  EXPECT_EQ(back, "");
  // An older clear value is used as it stands.
  EXPECT_TRUE(UnprotectForUser("plain", back));
  EXPECT_EQ(back, "plain");
  EXPECT_EQ(ProtectForUser(""), "");
}
