// The web publish flow: category step, publish form, multipart post and the new item's id.
#include "pelmora/publish_context.h"

#include <algorithm>
#include <string_view>

#include "pelmora/html_parse.h"
#include "pelmora/last_error.h"
#include "pelmora/text_util.h"
#include "pelmora/top_picture_source.h"
#include "pelmora/web_service.h"
#include "shared/http/http_session.h"

namespace {

// The one publish path serves three roles: the form-page POST target, the multipart POST target,
// and that multipart POST's referer.
constexpr char16_t kPublishPath[] = u"/auction/publish/publish.htm";
// OpenPublishForm chooses this path when item_.type is "auction" and the fixed-price one
// otherwise, matching the "a"/"b" that BuildPublishBody sends in _fma.pu._0.a.
constexpr char16_t kCategoryPathAuction[] =
    u"/auction/publish/publish.htm?auction_type=a&auth_alert=true";
constexpr char16_t kCategoryPathFixed[] =
    u"/auction/publish/publish.htm?auction_type=b&auth_alert=true";
constexpr char16_t kCategoryHeaders[] = u"Accept: */*\r\nAccept-Language: zh-cn";
// The form-page POST carries the category step's fields urlencoded, so this header must match
// BuildQuery's encoding.
constexpr char16_t kFormPageHeaders[] =
    u"Accept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: "
    u"application/x-www-form-urlencoded\r\nConnection: Keep-Alive";
// SubmitPublishForm appends kPublishBoundary, widened with AnsiToWString, so the header names the
// same boundary the body uses.
constexpr char16_t kPublishPostHeadersBeforeBoundary[] =
    u"Accept: */*\r\nAccept-Language: zh-cn\r\nContent-Type: multipart/form-data; boundary=";
// Left as the thread's last error text when an item holds something the form cannot carry.
constexpr char16_t kUnsendableItem[] = u"宝贝信息中含有无法提交的内容";

// Every text part, and every name and file name in a part header, goes through this conversion, so
// the body is in the system code page.
std::string Ansi(tstring_view text) {
  return pelmora::WideToCodePage(text, platform::kSystemCodePage);
}

// The non-empty pieces of a list, in order. A piece of one character counts like any other.
std::vector<tstring_view> Pieces(tstring_view text, char16_t separator) {
  std::vector<tstring_view> pieces;
  size_t start = 0;
  // Using <= lets the last piece run to the end of the text; empty pieces are dropped. For
  // "a;;b;": "a" at 0-1, nothing at 2, "b" at 3-4, nothing at 5, then start 6 ends the loop. An
  // empty text gives no pieces.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == tstring_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// Either separator counts, so "C:\pics/a.jpg" gives "a.jpg"; a path without one is returned whole,
// and one ending in a separator gives an empty name.
tstring_view PathFileName(tstring_view path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == tstring_view::npos ? path : path.substr(slash + 1);
}

// The multipart body part by part. The boundary is fixed, so a part that contains it, or a name
// that would end its header line early, spoils the whole body instead of being sent.
class PublishBody {
 public:
  // A part header, the blank line that ends it, then the value converted to the system code page
  // and checked against the boundary.
  void Text(tstring_view name, tstring_view value) {
    Open(name);
    bytes_ += "\r\n\r\n";
    Value(Ansi(value));
  }

  // The file name is checked like a field name. The content is taken as raw bytes without
  // conversion, and only checked for the boundary.
  void File(tstring_view name, tstring_view fileName, std::string_view contentType,
            std::string_view content) {
    Open(name);
    bytes_ += "; filename=\"";
    bytes_ += HeaderWord(fileName);
    bytes_ += "\"\r\nContent-Type: ";
    bytes_ += contentType;
    bytes_ += "\r\n\r\n";
    Value(content);
  }

  // A single failed check anywhere voids the whole body. bytes_ is moved out, so one PublishBody
  // yields one body; the closing delimiter carries the trailing "--".
  std::optional<std::string> Finish() {
    if (!sound_) return std::nullopt;
    bytes_ += "\r\n--";
    bytes_ += kPublishBoundary;
    bytes_ += "--\r\n";
    return std::move(bytes_);
  }

 private:
  // The CRLF before every delimiter but the first also ends the previous part's value, which is
  // why Value itself adds no line end.
  void Open(tstring_view name) {
    if (!bytes_.empty()) bytes_ += "\r\n";
    bytes_ += "--";
    bytes_ += kPublishBoundary;
    bytes_ += "\r\nContent-Disposition: form-data; name=\"";
    bytes_ += HeaderWord(name);
    bytes_ += '"';
  }

  // A quote would end the quoted name and a CR or LF the header line, so either one marks the body
  // unsound instead of being escaped.
  std::string HeaderWord(tstring_view text) {
    std::string bytes = Ansi(text);
    if (bytes.find_first_of("\"\r\n") != std::string::npos) sound_ = false;
    Check(bytes);
    return bytes;
  }

  void Value(std::string_view bytes) {
    Check(bytes);
    bytes_ += bytes;
  }

  // Any occurrence of the boundary text, in a header word or a value, would end the part early on
  // the receiving side.
  void Check(std::string_view bytes) {
    if (bytes.find(kPublishBoundary) != std::string_view::npos) sound_ = false;
  }

  std::string bytes_;
  // Only ever set to false, so one bad part cannot be undone by later good ones.
  bool sound_ = true;
};

// A non-auction item whose freight payer is not the seller gets sh "1". It sends either the
// postage template (isa "true") or three fees with "0.0" for an empty one: a "fixed" item, freight
// payer "buyer", postage_id 0 and post_fee "" sends se "0.0". All other items get sh "2" and zero
// fees.
void AddPostageParts(PublishBody& body, const CTOPItem& item) {
  const auto feeOrZero = [](const tstring& fee) { return fee.empty() ? tstring(u"0.0") : fee; };
  if (item.type != u"auction" && item.freight_payer != u"seller") {
    body.Text(u"_fma.pu._0.sh", u"1");
    if (item.postage_id != 0) {
      body.Text(u"_fma.pu._0.po", pelmora::DecimalText(item.postage_id));
      body.Text(u"_fma.pu._0.isa", u"true");
    } else {
      body.Text(u"_fma.pu._0.po", u"0");
      body.Text(u"_fma.pu._0.isa", u"false");
      body.Text(u"_fma.pu._0.se", feeOrZero(item.post_fee));
      body.Text(u"_fma.pu._0.sec", feeOrZero(item.express_fee));
      body.Text(u"_fma.pu._0.secu", feeOrZero(item.ems_fee));
    }
    return;
  }
  body.Text(u"_fma.pu._0.sh", u"2");
  body.Text(u"_fma.pu._0.po", u"0");
  body.Text(u"_fma.pu._0.isa", u"false");
  body.Text(u"_fma.pu._0.se", u"0.0");
  body.Text(u"_fma.pu._0.sec", u"0.0");
  body.Text(u"_fma.pu._0.secu", u"0.0");
}

// Now, at a set time ("date time", the form's date, hour and minute taken from it), or into
// the warehouse.
void AddListingParts(PublishBody& body, const CTOPItem& item) {
  // A warehouse item sends _now "2"; auc is "-5" for a new item and "-2" when num_iid marks an
  // edit.
  if (item.approve_status == u"instock") {
    body.Text(u"_now", u"2");
    body.Text(u"_fma.pu._0.sta", u"");
    body.Text(u"_fma.pu._0.auc", item.num_iid.empty() ? u"-5" : u"-2");
    return;
  }
  const tstring& time = item.list_time;
  // "0" counts as no time. Without a blank, _date takes the whole text and _hour is empty; without
  // a colon _minute is empty. Each of hour and minute takes at most two code units after its mark.
  if (!time.empty() && time != u"0") {
    const size_t blank = time.find(u' ');
    const size_t colon = time.find(u':');
    const tstring_view whole(time);
    body.Text(u"_now", u"1");
    body.Text(u"_fma.pu._0.sta", time);
    body.Text(u"_fma.pu._0.auc", u"0");
    body.Text(u"_date", whole.substr(0, blank));
    body.Text(u"_hour", blank == tstring::npos ? tstring_view() : whole.substr(blank + 1, 2));
    body.Text(u"_minute", colon == tstring::npos ? tstring_view() : whole.substr(colon + 1, 2));
    return;
  }
  // No time and not in stock: published at once.
  body.Text(u"_now", u"0");
  body.Text(u"_fma.pu._0.sta", u"");
  body.Text(u"_fma.pu._0.auc", u"0");
}

// The input property's own value ("pid:-1") and the texts typed for it, one part per piece.
void AddInputPropertyParts(PublishBody& body, const CTOPItem& item) {
  // Both the property id and its typed texts are needed; with either empty no part is sent.
  if (item.input_pids.empty() || item.input_str.empty()) return;
  body.Text(u"cp_" + item.input_pids, item.input_pids + u":-1");
  // The first piece's name has no suffix, later ones get _1, _2: for input_pids "p" and input_str
  // "a;b" the parts are cp_p = "p:-1", cpi_p = "a" and cpi_p_1 = "b".
  int counter = 0;
  for (const tstring_view piece : Pieces(item.input_str, u';')) {
    tstring name = u"cpi_" + item.input_pids;
    if (counter > 0) name += u"_" + pelmora::DecimalText(counter);
    body.Text(name, piece);
    ++counter;
  }
}

// The picture part is always sent. With no path it has an empty file name and no bytes; a path
// outside the allowed folders, or an unreadable file, keeps its file name but sends no bytes. The
// content type is image/pjpeg whatever the file is.
void AddMainPicture(PublishBody& body, const CPublishContext& context) {
  const tstring& path = context.PicturePath();
  if (path.empty()) {
    body.File(u"_fma.pu._0.ima", u"", "application/octet-stream", {});
    return;
  }
  const std::optional<pelmora::PictureFile> picture =
      pelmora::LoadAllowedPicture(path, context.AllowedPictureFolders());
  body.File(u"_fma.pu._0.ima", PathFileName(path), "image/pjpeg",
            picture ? std::string_view(picture->bytes) : std::string_view());
}

}  // namespace

CPublishContext::CPublishContext(CTaobaoWebService* client) : client_(client) {}

// The item is copied before the form opens because OpenPublishForm picks the category path from
// item_.type, and BuildPublishBody reads the copy and picturePath_. A failed open stops before
// anything is posted.
ResultCode CPublishContext::PublishItem(const CTOPItem* item, tstring_view picturePath,
                                        AbortHandle abort) {
  if (item == nullptr) return rc::kOk;
  CopyTopItem(*item, *this);
  picturePath_.assign(picturePath);
  const ResultCode opened = OpenPublishForm(abort);
  if (opened != rc::kOk) return opened;
  return SubmitPublishForm(abort);
}

// A missing client gives kConnectFailed before any request. Each failing request or parse returns
// its own code, and later steps do not run.
ResultCode CPublishContext::OpenPublishForm(AbortHandle abort) {
  if (client_ == nullptr) return rc::kConnectFailed;
  const tstring publishHost = client_->Settings().publish;
  const char16_t* categoryPath =
      item_.type == u"auction" ? kCategoryPathAuction : kCategoryPathFixed;

  std::string page;
  ResultCode result = client_->WebRequest(publishHost, u"GET", categoryPath, kCategoryHeaders,
                                          nullptr, {}, true, page, abort);
  if (result != rc::kOk) return result;

  pelmora::CParamMap stepFields;
  {
    pelmora::CTaobaoHtmlParse parser;
    // The parser only fills stepFields; a parse failure stops before the second request.
    result = parser.ParseCategoryFilter(page, stepFields);
  }
  if (result != rc::kOk) return result;

  // The step's fields go back unchanged as a urlencoded body in the system code page, with the
  // category page as referer; the answer page replaces page and feeds formMap_.
  result = client_->WebRequest(publishHost, u"POST", kPublishPath, kFormPageHeaders, nullptr,
                               Ansi(stepFields.BuildQuery()), true, page, abort, categoryPath);
  if (result != rc::kOk) return result;

  pelmora::CTaobaoHtmlParse parser;
  return parser.ParseMainForm(page, formMap_);
}

// The body is built before any request, so an item that cannot be sent posts nothing; it fails
// with kUnsendableItem as the last error text.
ResultCode CPublishContext::SubmitPublishForm(AbortHandle abort) {
  CHttpSession* session = client_ != nullptr ? client_->webSession() : nullptr;
  if (session == nullptr) return rc::kConnectFailed;

  const std::optional<std::string> body = BuildPublishBody(*this);
  if (!body) {
    SetThreadLastErrorText(kUnsendableItem);
    return rc::kFail;
  }
  // The session's cookie text is sent explicitly on this post, built fresh for each submit.
  const tstring cookieLine = u"Cookie: " + session->GetTaobaoCookieText();
  const tstring headers =
      kPublishPostHeadersBeforeBoundary + pelmora::AnsiToWString(kPublishBoundary);
  std::string answer;
  std::vector<tstring> redirects;
  const ResultCode sent =
      client_->WebRequest(client_->Settings().publish, u"POST", kPublishPath, headers.c_str(),
                          cookieLine.c_str(), *body, false, answer, abort, kPublishPath,
                          &redirects);
  if (sent != rc::kOk) {
    // Once the request may have reached the marketplace, the item may exist even though no
    // answer came back.
    if (sent != rc::kConnectFailed && sent != rc::kOpenRequestFailed) {
      SetThreadLastErrorText(kPublishOutcomeUnknown);
    }
    return sent;
  }

  // The last redirect is the final address; earlier ones are ignored.
  tstring id = redirects.empty() ? tstring() : ItemIdFromRedirect(redirects.back());
  if (id.empty()) {
    SetThreadLastErrorText(kPublishOutcomeUnknown);
    return rc::kFail;
  }
  newItemId_ = std::move(id);
  return rc::kOk;
}

// The part order follows the page's form. Hidden fields (_fma.pu._0.i, _fma.pu._0.au, catName,
// _tb_token_) come from FormMap(), so OpenPublishForm must have filled it; an absent one is sent
// empty.
std::optional<std::string> BuildPublishBody(const CPublishContext& context) {
  const CTOPItem& item = context.Item();
  const pelmora::CParamMap& form = context.FormMap();
  // Editing flips several parts: ed "false", f empty, state "0" and the do_edit submit field
  // instead of do_publish.
  const bool editing = !item.num_iid.empty();
  const bool auction = item.type == u"auction";
  // Only an auction with a non-empty increment other than "0" sends at "2" and the increment;
  // every other item sends at "1" and increment "0".
  const bool bidSteps = auction && !item.increment.empty() && item.increment != u"0";

  PublishBody body;
  body.Text(u"action", u"publish/publishAction");
  body.Text(u"isMImageUser", u"");
  body.Text(u"_fma.pu._0.ca", pelmora::DecimalText(item.cid));
  body.Text(u"_fma.pu._0.i", form.Get(u"_fma.pu._0.i"));
  body.Text(u"_fma.pu._0.au", form.Get(u"_fma.pu._0.au"));
  body.Text(u"_fma.pu._0.cat", u"");
  body.Text(u"_fma.pu._0.x", u"");
  body.Text(u"_fma.pu._0.ed", editing ? u"false" : u"true");
  body.Text(u"_fma.pu._0.f", editing ? u"" : u"false");
  body.Text(u"_fma.pu._0.fr", u"");
  body.Text(u"_fma.pu._0.sho", item.seller_cids);
  // The whole comma list goes in _fma.pu._0.sho, and each non-empty piece also gets its own
  // shopCat part.
  for (const tstring_view shopCat : Pieces(item.seller_cids, u',')) body.Text(u"shopCat", shopCat);
  body.Text(u"_fma.pu._0.isn", u"false");
  body.Text(u"_fma.pu._0.iso", u"false");
  body.Text(u"catName", form.Get(u"catName"));
  body.Text(u"selPPay", u"false");
  body.Text(u"_fma.pu._0.sp", u"");
  body.Text(u"_fma.pu._0.isb", u"false");
  body.Text(u"_fma.pu._0.a", auction ? u"a" : u"b");
  body.Text(u"_fma.pu._0.pa", u"1");
  body.Text(u"_fma.pu._0.b", item.price);
  body.Text(u"_fma.pu._0.secur", u"1");
  for (const char16_t* name : {u"ccSn", u"ccIssuerDn", u"ccSignedData", u"userInnerShopId",
                               u"userOuterShopId", u"userInnerShopSiteId", u"userOuterShopSiteId",
                               u"hitaoTag"}) {
    body.Text(name, u"");
  }
  body.Text(u"_tb_token_", form.Get(u"_tb_token_"));
  body.Text(u"oldHitaoOption", u"0");
  const tstring& stuff = item.stuff_status;
  // Any other stuff status, including empty, sends an empty value.
  body.Text(u"_fma.pu._0.stu", stuff == u"new"      ? u"5"
                               : stuff == u"unused" ? u"6"
                               : stuff == u"second" ? u"8"
                                                    : u"");
  AddInputPropertyParts(body, item);
  // Each "pid:vid" piece becomes cp_<pid> holding the whole piece; pieces without a colon are
  // skipped, and two pieces with one pid give two parts of one name.
  for (const tstring_view piece : Pieces(item.props, u';')) {
    const size_t colon = piece.find(u':');
    if (colon == tstring_view::npos) continue;
    body.Text(u"cp_" + tstring(piece.substr(0, colon)), piece);
  }
  body.Text(u"_fma.pu._0.ti", item.title);
  body.Text(u"t", u"");
  body.Text(u"at", bidSteps ? u"2" : u"1");
  body.Text(u"_fma.pu._0.in", bidSteps ? tstring_view(item.increment) : tstring_view(u"0"));
  body.Text(u"_fma.pu._0.m", item.price);
  body.Text(u"_fma.pu._0.o", u"");
  body.Text(u"_fma.pu._0.q", pelmora::DecimalText(item.num));
  AddMainPicture(body, context);
  body.Text(u"image_pos", u"1");
  body.Text(u"_fma.pu._0.d", item.desc);
  body.Text(u"state", editing ? u"0" : u"1");
  body.Text(u"_fma.pu._0.aut", u"false");
  body.Text(u"_fma.pu._0.auto", u"");
  body.Text(u"_fma.pu._0.prov", item.location_state);
  body.Text(u"_fma.pu._0.c", item.location_city);
  AddPostageParts(body, item);
  body.Text(u"_fma.pu._0.isop", item.has_discount == 1 ? u"true" : u"false");
  // Any duration other than 14, zero included, is sent as 7.
  body.Text(u"_fma.pu._0.du", item.valid_thru == 14 ? u"14" : u"7");
  AddListingParts(body, item);
  body.Text(u"_fma.pu._0.s", u"false");
  body.Text(u"_fma.pu._0.h", item.has_invoice == 1 ? u"1" : u"0");
  body.Text(u"_fma.pu._0.ha", item.has_warranty == 1 ? u"1" : u"0");
  // Absent unless auto_repost is exactly 1; likewise the showcase part below.
  if (item.auto_repost == 1) body.Text(u"_fma.pu._0.r", u"A");
  // A zero point is sent as "0.0" rather than "0".
  body.Text(u"_fma.pu._0.auct",
            item.auction_point != 0 ? pelmora::DecimalText(item.auction_point) : u"0.0");
  if (item.has_showcase == 1) body.Text(u"_fma.pu._0.prom", u"1");
  if (editing) {
    body.Text(u"event_submit_do_edit", u"确认");
  } else {
    body.Text(u"event_submit_do_publish", u"发布");
  }
  return body.Finish();
}

// A plain assignment of the whole record; the friend declaration lets it reach the private item_.
void CopyTopItem(const CTOPItem& source, CPublishContext& context) { context.item_ = source; }

// Lowering first lets either mark match in any case. The first mark found decides: a non-number
// after it gives empty without trying the second mark. "...?ITEM_NUM_ID=123&x=1" gives "123";
// "item_num_id=&x" gives an empty id, which the digit loop passes unchanged.
tstring ItemIdFromRedirect(tstring_view address) {
  tstring lowered(address);
  pelmora::ToLowerAscii(lowered);
  for (const tstring_view mark : {tstring_view(u"item_num_id="), tstring_view(u"itemnumid=")}) {
    const size_t found = lowered.find(mark);
    if (found == tstring::npos) continue;
    const size_t start = found + mark.size();
    // find returns npos when no "&" follows, and min turns that into the end of the text.
    const size_t end = std::min(lowered.find(u'&', start), lowered.size());
    tstring id = lowered.substr(start, end - start);
    // The id names a goods file later: anything but a number is no id.
    for (const char16_t c : id) {
      if (c < u'0' || c > u'9') return tstring();
    }
    return id;
  }
  return tstring();
}
