#include "shell/makechaptermenu.h"

#include "shell/selector.h"

tselectorholder MakeChapterMenu() {
    tselectorholder menu(std::make_unique<tselector>().release());
    menu->Add("Operation VALMORINE", false, 0);
    menu->Add("Chapter 2", true, 2);
    menu->Add("Chapter 4", false, 4);
    menu->Add("Chapter 6", false, 6);
    menu->Add("Chapter 8", true, 8);
    menu->Add("Chapter 9", true, 9);
    menu->Add("Chapter 00", true, 10);
    menu->Next();
    return menu;
}

void tselectorfree::operator()(tselector* object) const { std::default_delete<tselector>()(object); }
