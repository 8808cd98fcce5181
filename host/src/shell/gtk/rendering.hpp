#pragma once
// How the web views render on this machine. Without a GPU render node, GL is emulated on the
// processor: accelerated compositing delays the first paint by seconds (measured under Xvfb),
// and the DMA-BUF renderer's GL set-up costs every start about a tenth of a second while
// bringing nothing, so both are left off there.

namespace pelgo::shell::gtk {

bool has_gpu_render_node();

// Before the first web context is made: turns the DMA-BUF renderer off where there is no GPU
// render node, unless the environment already decides it.
void choose_renderer();

}  // namespace pelgo::shell::gtk
