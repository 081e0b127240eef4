# The same list built in plain Tcl, as the yardstick for the C++ load: reads
# a format-4 file of unquoted cells, skips its six leading rows and puts every
# data row into a headings-only treeview inside the same canvas, with the
# same styles and both scrollbars on overflow. Here the treeview holds every
# row as an item and scrolls itself (a display height that fits the area).
# Loads the file twice, as the window bench does. Prints one line like
# continuous_load_bench.
#   wish treeview_load.tcl FILE
# continuous_load_bench --tcl sources it into the real window instead (with
# ::embedded set), to build the same list there with these procedures.
package require Tk

proc peak_kb {} {
    set f [open /proc/self/status]
    set s [read $f]
    close $f
    regexp {VmHWM:\s+(\d+)} $s -> kb
    return $kb
}

# Builds the list from the file inside `parent`, as a new choice of it would:
# the old one goes first.
proc load_list {file {parent ""}} {
    global tree base
    if {[info exists base]} { destroy $base }
    update idletasks
    set base $parent.t

    set f [open $file r]
    fconfigure $f -translation auto -encoding utf-8
    set lines [split [read $f] "\n"]
    close $f

    ttk::style configure mystyle.Treeview -highlightthickness 0 -bd 0 -font {Calibri 11}
    ttk::style configure mystyle.Treeview.Heading -background green3 -font {TkDefaultFont 11 bold}
    set headers {{Pop Fem} {Pop Males} {Mat Fem} {Mat Male}}
    ttk::frame $base
    canvas $base.canvas -width 400 -height 350
    ttk::frame $base.canvas.tree_frame
    $base.canvas create window 0 0 -anchor nw -window $base.canvas.tree_frame
    ttk::scrollbar $base.scroll_y -orient vertical -command [list $base.canvas.tree_frame.tree yview]
    ttk::scrollbar $base.scroll_x -orient horizontal -command [list $base.canvas xview]
    $base.canvas configure -xscrollcommand [list $base.scroll_x set]
    ttk::treeview $base.canvas.tree_frame.tree -columns $headers -show headings -height 0 \
        -style mystyle.Treeview -yscrollcommand [list $base.scroll_y set]
    set tree $base.canvas.tree_frame.tree
    foreach h $headers {
        $tree heading $h -text $h -anchor center
        $tree column $h -width 95 -anchor center
    }
    grid $tree -row 0 -column 0 -sticky nsew
    grid $base.canvas -row 0 -column 0 -sticky nsew
    grid $base.scroll_y -row 0 -column 1 -sticky ns
    grid $base.scroll_x -row 1 -column 0 -sticky ew
    grid remove $base.scroll_x $base.scroll_y
    grid rowconfigure $base 0 -weight 1
    grid columnconfigure $base 0 -weight 1
    grid $base -row 0 -column 0 -sticky nsew -padx 10 -pady 10
    bind $base.canvas.tree_frame <Configure> update_scroll_region

    set n 0
    foreach line [lrange $lines 6 end] {
        if {$line eq ""} continue
        $tree insert {} end -values [split $line ,]
        incr n
    }
    $tree configure -height [expr {min($n, 16)}]
    update_scroll_region
    update
    return $n
}

# The scroll rule: window item at the treeview's size, both bars on overflow.
proc update_scroll_region {} {
    global tree base
    update idletasks
    set w [winfo reqwidth $tree]
    set h [winfo reqheight $tree]
    $base.canvas itemconfigure 1 -width $w -height $h
    if {$w > 400 || [llength [$tree children {}]] > [$tree cget -height]} {
        $base.canvas configure -scrollregion [$base.canvas bbox all]
        grid $base.scroll_x
        grid $base.scroll_y
    } else {
        $base.canvas configure -scrollregion [list 0 0 $w $h]
        grid remove $base.scroll_x $base.scroll_y
    }
}

if {[info exists ::embedded]} return
set file [lindex $argv 0]

update
set start [clock microseconds]
load_list $file
set load_ms [expr {([clock microseconds] - $start) / 1000.0}]
set start [clock microseconds]
set n [load_list $file]
set again_ms [expr {([clock microseconds] - $start) / 1000.0}]

$tree yview moveto 0.5
update
set steps 200
set t0 [clock microseconds]
for {set i 0} {$i < $steps} {incr i} {
    $tree yview scroll 1 units
    update
}
set step_ms [expr {([clock microseconds] - $t0) / 1000.0 / $steps}]
$tree yview moveto 1
update
set last [$tree set [lindex [$tree children {}] end] {Pop Fem}]
puts [format "tcl  rows=%d load_ms=%.0f again_ms=%.0f peak_kb=%s scroll_step_ms=%.3f last_row_first_cell=%s" \
          $n $load_ms $again_ms [peak_kb] $step_ms $last]
exit
