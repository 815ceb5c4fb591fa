/*
 * Reads one postage template or a list of them with the same rule table, so both carry the same
 * fields, including each template's list of postage modes.
 */
#include "pelmora/answer_postage.h"

namespace pelmora {
namespace {

using Mode = TOPPostage::postage_mode;

const FieldRule<Mode> kModeRules[] = {
    {u"id", &Mode::id},
    {u"type", &Mode::type},
    {u"dests", &Mode::dests},
    {u"price", &Mode::price},
    {u"increase", &Mode::increase},
};

// Appends rather than replaces, so a second "postage_modes" in one template adds its modes after
// the first. Only children named "postage_mode" are read.
void ReadModes(TOPPostage& postage, const AnswerNode& modes) {
  AppendNamedChildren(postage.postage_modes, &modes, u"postage_mode", RecordReader(kModeRules));
}

// Only "memo" has its HTML entities decoded; every other field is kept as sent.
const FieldRule<TOPPostage> kPostageRules[] = {
    {u"postage_id", &TOPPostage::postage_id},
    {u"name", &TOPPostage::name},
    {u"memo", DecodedTextField<TOPPostage>{&TOPPostage::memo}},
    {u"post_price", &TOPPostage::post_price},
    {u"post_increase", &TOPPostage::post_increase},
    {u"express_price", &TOPPostage::express_price},
    {u"express_increase", &TOPPostage::express_increase},
    {u"ems_price", &TOPPostage::ems_price},
    {u"ems_increase", &TOPPostage::ems_increase},
    {u"postage_modes", &ReadModes},
};

}  // namespace

ResultCode ReadPostageAnswer(const AnswerNode* root, std::unique_ptr<TOPPostage>& postage) {
  return ReadRecordAnswer(root, u"postage_get_response", u"postage", RecordReader(kPostageRules), postage);
}

ResultCode ReadPostagesAnswer(const AnswerNode* root, AnswerList<TOPPostage>& postages) {
  return ReadNamedChildrenAnswer(root, u"postages_get_response", u"postages", u"postage",
                                 RecordReader(kPostageRules), postages);
}

}  // namespace pelmora
