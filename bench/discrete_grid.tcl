# The cell grid of a discrete mating file as a plain Tk script builds it, one
# entry per cell and one label per header in a scrolled frame: the yardstick
# for the C++ window.
#
#   wish discrete_grid.tcl FILE [SECOND]     (files as written by discrete_grid_bench)
#
# Prints one line as discrete_grid_bench does: time from the start of the
# load to an idle window, time to replace the grid by that of SECOND, the
# median time of a scroll step with its redraw, time to destroy the grid, and
# the process's peak memory before the load and at the end.

proc peak_kib {} {
    set f [open /proc/self/status]
    set text [read $f]
    close $f
    regexp {VmHWM:\s+(\d+)} $text -> kib
    return $kib
}

# A format-2 file, values by their place: tag, format, tag, counts, tag,
# male numbers, tag, female numbers, tag, rows.
proc read_file {path} {
    set f [open $path]
    set lines {}
    foreach line [split [read $f] \n] {
        if {[string trim $line] ne ""} { lappend lines $line }
    }
    close $f
    lassign [lindex $lines 3] k1 k2
    return [list $k1 $k2 [lindex $lines 5] [lindex $lines 7] [lrange $lines 9 [expr {9 + $k1 - 1}]]]
}

proc update_scroll_region {t} {
    update idletasks
    set w [winfo reqwidth $t.canvas.inner]
    set h [winfo reqheight $t.canvas.inner]
    $t.canvas itemconfigure inner -width $w -height $h
    if {$w > $::max_width || $h > 275} {
        $t.canvas configure -scrollregion [$t.canvas bbox all]
        grid $t.sx
        grid $t.sy
    } else {
        $t.canvas configure -scrollregion [list 0 0 $w $h]
        grid remove $t.sx $t.sy
    }
}

proc build_table {t nrows ncols headers_r headers_c} {
    set tentative [expr {($ncols + 1) * 52}]
    set ::max_width [expr {$tentative < 400 ? $tentative : 400}]
    ttk::frame $t
    set bold [font create -family TkDefaultFont -weight bold -size 12]
    ttk::style configure Crema.TFrame -background #fffdd0 -fieldbackground #fffdd0 -borderwidth 0 -relief flat
    $t configure -style Crema.TFrame
    ttk::style configure Custom.TEntry -font {TkDefaultFont 10} -padding 0 -foreground black
    ttk::style map Custom.TEntry -fieldbackground {readonly white !disabled #fffdd0} \
        -foreground {readonly black !disabled black}
    ttk::style configure Bold.TEntry -font $bold

    canvas $t.canvas -width $::max_width -height 275 -background #fffdd0 \
        -xscrollcommand [list $t.sx set] -yscrollcommand [list $t.sy set]
    ttk::frame $t.canvas.inner -style Crema.TFrame
    $t.canvas create window 0 0 -window $t.canvas.inner -anchor nw -tags inner
    ttk::scrollbar $t.sx -orient horizontal -command [list $t.canvas xview]
    ttk::scrollbar $t.sy -orient vertical -command [list $t.canvas yview]
    grid $t.canvas -row 0 -column 0 -sticky nsew
    grid $t.sx -row 1 -column 0 -sticky ew
    grid $t.sy -row 0 -column 1 -sticky ns
    grid remove $t.sx $t.sy
    grid rowconfigure $t 0 -weight 1
    grid columnconfigure $t 0 -weight 1
    bind $t.canvas.inner <Configure> [list update_scroll_region $t]

    set inner $t.canvas.inner
    set font {TkDefaultFont 13 bold}
    for {set j 0} {$j < $ncols} {incr j} {
        label $inner.c$j -text [lindex $headers_c $j] -font $font -background white -borderwidth 1 -relief solid
        grid $inner.c$j -row 0 -column [expr {$j + 1}] -sticky nsew -padx 1 -pady 1
    }
    for {set i 0} {$i < $nrows} {incr i} {
        label $inner.r$i -text [lindex $headers_r $i] -font $font -background white -borderwidth 1 -relief solid
        grid $inner.r$i -row [expr {$i + 1}] -column 0 -sticky nsew -padx 1 -pady 1
        for {set j 0} {$j < $ncols} {incr j} {
            set e $inner.e${i}_$j
            ttk::entry $e -justify center -width 5 -style Custom.TEntry
            if {$i == 0 && $j == 0} { $e configure -font $bold }
            grid $e -row [expr {$i + 1}] -column [expr {$j + 1}] -sticky nsew -padx 1 -pady 1
        }
    }
    update idletasks
    update_scroll_region $t
}

proc set_cell {t i j value} {
    $t.canvas.inner.e${i}_$j delete 0 end
    $t.canvas.inner.e${i}_$j insert 0 $value
}

proc color_cell {t i j fg bg} {
    set style Cell${i}_$j.TEntry
    ttk::style configure $style -foreground $fg -background $bg
    ttk::style map $style -foreground [list readonly $fg disabled $fg !disabled $fg] \
        -fieldbackground [list readonly $bg disabled $bg !disabled $bg]
    $t.canvas.inner.e${i}_$j configure -style $style
}

ttk::style theme use clam
. configure -background #fffdd0
wm geometry . 1024x700
frame .frame_borde3 -background #fffdd0 -width 300 -height 200
grid .frame_borde3 -row 1 -column 0 -sticky nw -padx {25 1} -pady {25 10}
grid propagate .frame_borde3 0
ttk::frame .frame_borde3.container3 -style Crema.TFrame
grid .frame_borde3.container3 -row 0 -column 0 -sticky nsew
update
set empty_kib [peak_kib]

proc load {t path} {
lassign [read_file $path] k1 k2 n2 n1 rows
set headers_r [list " "]
for {set n 1} {$n <= $k1} {incr n} { lappend headers_r T$n }
set headers_c [list " "]
for {set n 1} {$n <= $k2} {incr n} { lappend headers_c T$n }
build_table $t [expr {$k1 + 1}] [expr {$k2 + 1}] $headers_r $headers_c

set j 0
foreach v [linsert $n2 0 " "] { set_cell $t 0 $j $v; incr j }
set i 0
foreach v [linsert $n1 0 " "] { set_cell $t $i 0 $v; incr i }
set_cell $t 0 0 "F\\M"
set i 1
foreach row $rows {
    set first [$t.canvas.inner.e${i}_0 get]
    set j 0
    foreach v [linsert $row 0 $first] { set_cell $t $i $j $v; incr j }
    incr i
}
for {set j 0} {$j <= $k2} {incr j} { color_cell $t 0 $j black lightblue }
for {set i 0} {$i <= $k1} {incr i} { color_cell $t $i 0 black pink }
color_cell $t 0 0 black white
foreach e [winfo children $t.canvas.inner] {
    if {[winfo class $e] eq "TEntry"} { $e state readonly }
}
grid $t -row 0 -column 0 -sticky nsew -padx 10 -pady 10
.frame_borde3 configure -width $::max_width -height 275
.frame_borde3.container3 configure -width [winfo reqwidth $t]
update
return $k1
}

proc ms_since {start} { return [format %.1f [expr {([clock microseconds] - $start) / 1000.0}]] }

set t .frame_borde3.container3.table
set start [clock microseconds]
set k1 [load $t [lindex $argv 0]]
set load_ms [ms_since $start]

set replace_ms 0
if {[llength $argv] > 1} {
    set start [clock microseconds]
    destroy $t
    update idletasks
    set k1 [load $t [lindex $argv 1]]
    set replace_ms [ms_since $start]
}

# Scroll steps from the middle, a row or a column at a time and back.
$t.canvas xview moveto 0.5
$t.canvas yview moveto 0.5
update
set steps {}
for {set k 0} {$k < 60} {incr k} {
    set view [expr {$k % 2 ? "xview" : "yview"}]
    set by [expr {($k / 2) % 2 ? -1 : 1}]
    set start [clock microseconds]
    $t.canvas $view scroll $by units
    update
    lappend steps [expr {([clock microseconds] - $start) / 1000.0}]
}
set step_ms [format %.2f [lindex [lsort -real $steps] 30]]

set start [clock microseconds]
destroy $t
update idletasks
update
set close_ms [ms_since $start]

puts "tcl types=$k1 load_ms=$load_ms replace_ms=$replace_ms step_ms=$step_ms close_ms=$close_ms empty_kib=$empty_kib peak_kib=[peak_kib]"
exit
