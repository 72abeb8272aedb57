/*
 * Builds the out-of-bounds reports of the checked tables and throws them through Fail; neither
 * function returns, so a table's operator() never goes on to its storage with a bad index.
 */
#include "records/table.h"

#include <string>

#include "records/records.h"

namespace records {

void FailIndex(const char* table, int64_t index, int64_t bound) {
  Fail("array index out of bounds: index " + std::to_string(index) + " of table " + table + " outside 1 to " +
       std::to_string(bound));
}

void FailIndex2(const char* table, int64_t i, int64_t j, int64_t bound1, int64_t bound2) {
  Fail("array index out of bounds: index (" + std::to_string(i) + ", " + std::to_string(j) + ") of table " + table +
       " outside (1 to " + std::to_string(bound1) + ", 1 to " + std::to_string(bound2) + ")");
}

}  // namespace records
