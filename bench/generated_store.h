#pragma once
// Stores of generated goods for the benchmarks (and for a look at the program with many goods):
// goods files as the program writes them, realistic records of about a kilobyte.
#include <filesystem>
#include <string>

// The bytes of the goods file of generated record `index` with the id `id` and the upload state.
// Every third record is in the shop's stock ("instock"), the others on sale ("onsale"); all of
// them are on the marketplace.
std::string GeneratedGoodsFile(int index, long long id, int uploadState);
// Writes `count` goods files with ids from `firstId` on into the folder (made when missing), as a
// store whose goods are all in step with the shop: state 5 for those in stock, 4 for the others.
// False when a file could not be written.
bool WriteGeneratedGoods(const std::filesystem::path& goodsFolder, int count, long long firstId);
