// What both table components offer to the window that places them.
#pragma once

#include "tk/widget.hpp"

namespace velutra {

class TableView {
 public:
  virtual ~TableView() = default;
  // Destroys the component and its widgets; a second call does nothing.
  virtual void destroy_table() = 0;

  // The component's own themed frame, which the caller places.
  const tk::Widget& widget() const { return frame_; }
  int max_width() const { return max_width_; }
  int max_height() const { return max_height_; }

 protected:
  tk::Widget frame_;
  int max_width_ = 0;
  int max_height_ = 0;
};

}  // namespace velutra
