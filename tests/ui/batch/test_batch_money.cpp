// Money in whole cents, rounded once half away from zero, never below 0.00; quantities that
// saturate; what the adjustment pages refuse before any job runs.
#include <gtest/gtest.h>

#include <limits>

#include "tests/link/link_fixture.h"
#include "velqor/ui/batch/batch_money.h"
#include "velqor/ui/batch/batch_page_input.h"

namespace {

using linktest::T;
using linktest::U8;

TEST(BatchMoneyTest, PriceTextsReadAsCents) {
  struct Case {
    const char* text;
    int64_t cents;
  };
  // Price texts read as cents. Empty or non-numeric text reads as 0, and leading spaces are
  // skipped. Text after the number is ignored, so "12.34元" gives 1234. A third decimal rounds half
  // away from zero: "0.005" gives 1 cent and "1.999" gives 200. A digit run too long for int64
  // saturates at INT64_MAX rather than wrapping.
  for (const Case& c : {Case{"", 0}, Case{"abc", 0}, Case{"99.9", 9990}, Case{"99.90", 9990}, Case{"  12", 1200},
                        Case{"0.005", 1}, Case{"0.004", 0}, Case{"1.999", 200}, Case{"-2.5", -250},
                        Case{"12.34元", 1234}, Case{".5", 50}, Case{"99999999999999999999999", INT64_MAX}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadPriceCents(T(c.text)), c.cents);
  }
  // Formatting always writes two decimals, so 5 cents becomes "0.05" and 10990 becomes "109.90".
  EXPECT_EQ(U8(FormatPriceCents(10990)), "109.90");
  EXPECT_EQ(U8(FormatPriceCents(0)), "0.00");
  EXPECT_EQ(U8(FormatPriceCents(5)), "0.05");
}

TEST(BatchMoneyTest, PriceOperationsRoundHalfAwayFromZeroAndNeverGoBelowZero) {
  struct Case {
    const char* price;
    BatchOperation operation;
    const char* operand;
    const char* result;
  };
  using enum BatchOperation;
  // The operand is rounded to cents before it is applied, which is why 1.00 + 0.005 gives 1.01.
  // Products and quotients are rounded once at the end: 19.99 × 1.1 = 21.989 gives 21.99, and
  // 10.00 / 3 gives 3.33. Any result below zero becomes 0.00, and an empty price counts as 0.
  for (const Case& c : {
           Case{"99.9", kAdd, "10", "109.90"},
           Case{"", kMultiply, "3", "0.00"},
           Case{"10.00", kSubtract, "12.5", "0.00"},
           Case{"10.00", kSubtract, "2.345", "7.65"},  // 2.345 is 235 cents
           Case{"19.99", kMultiply, "1.1", "21.99"},   // 21.989
           Case{"0.05", kMultiply, "0.5", "0.03"},     // 2.5 cents rounds away from zero
           Case{"10.00", kDivide, "3", "3.33"},
           Case{"20.00", kDivide, "3", "6.67"},
           Case{"100", kDivide, "0.5", "200.00"},
           Case{"129.00", kMultiply, "1.10", "141.90"},
           Case{"1.00", kAdd, "0.005", "1.01"},
           Case{"92233720368547758.07", kMultiply, "10", "92233720368547758.07"},  // saturates
       }) {
    // The trace shows the operation by its enum value.
    SCOPED_TRACE(std::string(c.price) + " op " + std::to_string(static_cast<int>(c.operation)) + " " + c.operand);
    // Every operand here must parse; a failed parse stops that case before the operation runs.
    const std::optional<DecimalOperand> operand = ParseDecimalOperand(T(c.operand));
    ASSERT_TRUE(operand.has_value());
    EXPECT_EQ(U8(ApplyPriceOperation(T(c.price), c.operation, *operand)), c.result);
  }
}

TEST(BatchMoneyTest, AmountsStayBetweenZeroAndTheLargestQuantity) {
  struct Case {
    int32_t quantity;
    BatchOperation operation;
    int32_t operand;
    int32_t result;
  };
  using enum BatchOperation;
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Quantities clamp to [0, kMax]. Subtracting past zero, adding a negative or multiplying or
  // dividing by −1 gives 0. Dividing by 0 leaves the quantity unchanged (7 stays 7). 7 / 2
  // truncates to 3. 100000 × 100000 = 10^10, which exceeds kMax and saturates there.
  for (const Case& c : {Case{3, kSubtract, 5, 0}, Case{20, kSubtract, 5, 15}, Case{7, kDivide, 0, 7},
                        Case{7, kDivide, 2, 3}, Case{10, kAdd, 5, 15}, Case{10, kAdd, -20, 0},
                        Case{kMax, kAdd, 1, kMax}, Case{100000, kMultiply, 100000, kMax},
                        Case{5, kMultiply, -1, 0}, Case{5, kDivide, -1, 0}}) {
    SCOPED_TRACE(std::to_string(c.quantity) + " op " + std::to_string(c.operand));
    EXPECT_EQ(ApplyAmountOperation(c.quantity, c.operation, c.operand), c.result);
  }
}

TEST(BatchPageInputTest, PriceAndAmountOperandsAreCheckedBeforeAnyJob) {
  struct Case {
    int operation;
    const char* operand;
    const char16_t* message;  // null: accepted
  };
  // Operation 0 means none was picked and is reported before the operand is looked at. Operands
  // allow digits and one point only, so a sign, exponent, unit or second point is refused.
  // Operation 4 refuses zero in any spelling ("0", "0.00", "."), while operation 1 accepts ".". A
  // 19-digit operand is refused as too large.
  for (const Case& c : {Case{0, "5", kAskOperation}, Case{1, "", kAskOperand}, Case{1, "1.2.3", kOperandIllegal},
                        Case{1, "-5", kOperandIllegal}, Case{1, "5元", kOperandIllegal}, Case{1, "1e3", kOperandIllegal},
                        Case{4, "0", kOperandIllegal}, Case{4, "0.00", kOperandIllegal}, Case{4, ".", kOperandIllegal},
                        Case{1, ".", nullptr}, Case{3, "1.1", nullptr}, Case{4, "0.5", nullptr},
                        Case{1, "1234567890123456789", kOperandIllegal}}) {
    SCOPED_TRACE(std::to_string(c.operation) + " " + c.operand);
    const PageInput<PriceChange> input = CheckPriceInput(c.operation, T(c.operand));
    EXPECT_EQ(input.value.has_value(), c.message == nullptr);
    if (c.message) {
      EXPECT_EQ(input.message, c.message);
    }
  }
  const PageInput<PriceChange> price = CheckPriceInput(3, u"1.10");
  ASSERT_TRUE(price.value);
  EXPECT_EQ(price.value->operation, BatchOperation::kMultiply);
  // The parsed operand keeps its written scale: "1.10" becomes 110 with 2 decimals, not 11 with 1.
  EXPECT_EQ(price.value->operand, (DecimalOperand{110, 2}));

  EXPECT_EQ(CheckAmountInput(0, u"3").message, kAskOperation);
  EXPECT_EQ(CheckAmountInput(2, u"").message, kAskOperand);
  // Unlike the price page, the amount page accepts 0 for operation 4.
  const PageInput<AmountChange> amount = CheckAmountInput(4, u"0");
  ASSERT_TRUE(amount.value) << "a divisor of 0 divides quantities by 1";
  EXPECT_EQ(amount.value->operand, 0);

  // The quantity operand is digits, as the price operand is digits and a point: a text the C
  // library would read as another number is refused, never applied as that number.
  struct AmountCase {
    const char16_t* operand;
    std::optional<int32_t> value;  // none: "输入非法，请重试！"
  };
  // Only ASCII digits pass. The fullwidth "２", a leading space or "+" are refused. 2147483648, one
  // past the int32 maximum, is refused rather than clamped. Leading zeros are allowed, so "007"
  // gives 7.
  for (const AmountCase& c : {AmountCase{u"x2", std::nullopt}, AmountCase{u"二", std::nullopt},
                              AmountCase{u"2x", std::nullopt}, AmountCase{u" 2", std::nullopt},
                              AmountCase{u"+2", std::nullopt}, AmountCase{u"-2", std::nullopt},
                              AmountCase{u"1.5", std::nullopt}, AmountCase{u"２", std::nullopt},
                              AmountCase{u"2147483648", std::nullopt}, AmountCase{u"99999999999999999999", std::nullopt},
                              AmountCase{u"2147483647", 2147483647}, AmountCase{u"007", 7}, AmountCase{u"12", 12}}) {
    SCOPED_TRACE(U8(c.operand));
    const PageInput<AmountChange> input = CheckAmountInput(3, c.operand);
    ASSERT_EQ(input.value.has_value(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(input.value->operand, *c.value);
    } else {
      EXPECT_EQ(input.message, kOperandIllegal);
    }
  }
}

TEST(BatchPageInputTest, TextAndTimeInputs) {
  // A fix needs a prefix or a suffix. A replace needs its find text, but the replacement may be
  // empty.
  EXPECT_EQ(CheckFixInput(u"", u"").message, kAskPrefixOrSuffix);
  EXPECT_TRUE(CheckFixInput(u"", u"包邮").value);
  EXPECT_EQ(CheckTitleReplaceInput(u"", u"x").message, kAskTitleFind);
  EXPECT_TRUE(CheckTitleReplaceInput(u"旧", u"").value);
  EXPECT_EQ(CheckDescReplaceInput(u"", u"x").message, kAskDescFind);

  const SystemTime date = ParseDateTime(u"2012-03-01 23:59:59");
  const SystemTime time = ParseDateTime(u"1999-09-09 10:00:00");
  // Unit 0 means no unit was chosen, so no start is built.
  EXPECT_EQ(CheckAutoTimeInput(date, time, u"30", 0).message, kNoTimeUnit);
  struct Case {
    int unit;
    int64_t interval;
  };
  // Units 1, 2 and 3 scale the count 30 by a minute, an hour and a day: 1800, 108000 and 2592000
  // seconds.
  for (const Case& c : {Case{1, 30 * 60}, Case{2, 30 * 3600}, Case{3, 30 * 86400}}) {
    const PageInput<AutoTimeStart> input = CheckAutoTimeInput(date, time, u"30", c.unit);
    ASSERT_TRUE(input.value);
    // The 23:59:59 of the date picker and the 1999-09-09 of the time picker are both dropped.
    EXPECT_EQ(U8(FormatTime(input.value->start)), "2012-03-01 10:00:00") << "the date of one picker, the time of the other";
    EXPECT_EQ(input.value->interval, c.interval);
  }
}

}  // namespace
