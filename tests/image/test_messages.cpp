// The kernel's messages file holds a text for every number the driver
// module posts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

TEST(DriverMessages, EveryNumberPostedHasAText)
{
    const char *dir = std::getenv("CV_DIR");
    ASSERT_NE(dir, nullptr);
    std::ifstream file(std::string(dir) + "/messages/english/diagnos");
    ASSERT_TRUE(file.good());
    std::set<long> numbers;
    std::string line;
    while (std::getline(file, line)) {
        size_t digits = 0;
        while (digits < line.size() && std::isdigit((unsigned char)line[digits]))
            digits++;
        if (digits > 0 && digits < line.size() && std::isspace((unsigned char)line[digits]) &&
            line.find_first_not_of(" \t", digits) != std::string::npos)
            numbers.insert(std::stol(line.substr(0, digits)));
    }
    for (long n : {414, 460, 464, 465, 466, 467, 473, 494, 495, 517, 518, 574, 585, 588, 589, 590, 591})
        EXPECT_TRUE(numbers.count(n)) << "no text for message " << n;
}
