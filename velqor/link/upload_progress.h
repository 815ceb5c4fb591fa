#pragma once
// What the upload of one goods record tells the record's owner while it runs, so that the
// marketplace holds the record's item at most once, and the record never names another's, whatever
// fails or stops afterwards (a refused picture, the program closing, a kill): the mark of an add is
// on disk before the add is sent and goes when the answer says nothing was made, and the item's id
// reaches the record, and the disk, before any other request of the upload (new_item_way.h). The
// upload step hands one in that works on the store's record (upload_step.h); without one the
// record the upload works on takes it all alone.
#include <cstdint>

#include "shared/abort_handle.h"
#include "shared/service_records.h"
#include "shared/tstring.h"
#include "velqor/store/goods_record.h"

class IUploadProgress {
 public:
  // An add of the record's item (through the gateway or the web publish form) is about to be
  // sent with the title, category, price and seller's code of `sent`: the record carries
  // kGoodsAddSent, on disk, with those values and the marketplace's time beside it
  // (add_sent_values.h). False when the add must not be sent; `reason` then says why, in the
  // words of the record's failure text.
  virtual bool BeforeAdd(tag_TbGoods& goods, const CTOPItem& sent, tstring& reason) = 0;
  // The add did not leave, or the marketplace answered that it did not carry it out: the record
  // loses the mark.
  virtual void AddNotMade(tag_TbGoods& goods) = 0;
  // The marketplace holds the item `numIid` (it answered the add, or the look for an unanswered
  // add found it): the record takes the id and is on the marketplace, a new record becoming a
  // change of the item, without the mark. False when the record cannot take the id.
  virtual bool ItemCreated(tag_TbGoods& goods, tstring_view numIid) = 0;
  // The item whose id the record, still under its local id, took on disk before its files could
  // follow; 0 when there is none.
  virtual int64_t MovedItem(const tag_TbGoods& goods) = 0;
  // Whether the store holds the item (a record names it or named it): no add of this record made
  // one of those.
  virtual bool IsHeld(int64_t numIid) = 0;
  // False once the upload is to stop before its next request: its record was deleted.
  virtual bool GoOn() = 0;
  // The abort handle of every request of the upload but an add: set with the caller's `stop`, and
  // once the record is deleted, so that the upload sends nothing more. An add on its way goes on
  // under `stop` alone: when the marketplace made the item, its answer tells the item's id.
  virtual AbortHandle RequestStop(AbortHandle stop) = 0;

 protected:
  ~IUploadProgress() = default;
};

// The progress of an upload whose record is nobody's but the caller's: the record alone takes
// what the marketplace answered (a new id moves its files, when it has any), and every add may go.
class CRecordOnlyProgress final : public IUploadProgress {
 public:
  bool BeforeAdd(tag_TbGoods& goods, const CTOPItem& sent, tstring& reason) override;
  void AddNotMade(tag_TbGoods& goods) override { goods.s_flags &= ~kGoodsAddSent; }
  bool ItemCreated(tag_TbGoods& goods, tstring_view numIid) override;
  int64_t MovedItem(const tag_TbGoods&) override { return 0; }
  bool IsHeld(int64_t) override { return false; }
  bool GoOn() override { return true; }
  AbortHandle RequestStop(AbortHandle stop) override { return stop; }
};
