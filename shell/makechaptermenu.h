// The start-up's chapter menu.
#pragma once
#include <memory>

class tselector;

struct tselectorfree {
    void operator()(tselector* object) const;
};
using tselectorholder = std::unique_ptr<tselector, tselectorfree>;

// The seven chapters ("Operation VALMORINE" to "Chapter 00") with the cursor on "Chapter 2";
// null while the program has no menu.
tselectorholder MakeChapterMenu();
