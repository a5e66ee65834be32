// A radiation pattern over a grid of directions as a 3D surface: the total
// gain (dBi) as the radius above a floor 40 dB under the largest gain, and
// as the colour.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { colourAt, gradientCss } from './colours.js';

export const SURFACE_RANGE_DB = 40;

export class PatternSurfaceView {
  constructor(container, colourBar) {
    this.colourBar = colourBar;
    const w = container.clientWidth, h = container.clientHeight;
    this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(1);
    this.renderer.setSize(w, h);
    this.renderer.setClearColor(0xffffff);
    container.appendChild(this.renderer.domElement);
    this.camera = new THREE.PerspectiveCamera(40, w / h, 0.01, 100);
    this.camera.up.set(0, 0, 1);
    this.camera.position.set(2.2, -2.8, 1.8);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.addEventListener('change', () => this.render());
    this.scene = new THREE.Scene();
  }

  // `points` theta fastest over `grid` (thetas, phis), as the table lists them.
  setPattern(points, grid) {
    this.scene.clear();
    const nt = grid.thetas.length, np = grid.phis.length;
    let top = -Infinity;
    for (const p of points) top = Math.max(top, p.total_db);
    const floor = top - SURFACE_RANGE_DB;
    const pos = new Float32Array(points.length * 3), col = new Float32Array(points.length * 3);
    points.forEach((p, i) => {
      const t = Math.max(0, (Math.min(p.total_db, top) - floor) / SURFACE_RANGE_DB);
      const th = (p.theta_deg * Math.PI) / 180, ph = (p.phi_deg * Math.PI) / 180;
      pos.set([t * Math.sin(th) * Math.cos(ph), t * Math.sin(th) * Math.sin(ph), t * Math.cos(th)], 3 * i);
      col.set(colourAt(t), 3 * i);
    });
    const index = [];
    for (let j = 0; j + 1 < np; ++j) {
      for (let i = 0; i + 1 < nt; ++i) {
        const a = j * nt + i, b = a + 1, c = a + nt, d = c + 1;
        index.push(a, c, b, b, c, d);
      }
    }
    const g = new THREE.BufferGeometry();
    g.setAttribute('position', new THREE.BufferAttribute(pos, 3));
    g.setAttribute('color', new THREE.BufferAttribute(col, 3));
    g.setIndex(index);
    this.scene.add(new THREE.Mesh(g, new THREE.MeshBasicMaterial({ vertexColors: true, side: THREE.DoubleSide })));
    this.scene.add(new THREE.LineSegments(new THREE.WireframeGeometry(g), new THREE.LineBasicMaterial({ color: 0x000000, transparent: true, opacity: 0.15 })));
    this.scene.add(new THREE.AxesHelper(1.2));
    this.colourBar.style.background = gradientCss();
    this.colourBar.innerHTML = '<span class="unit">gain (dBi)</span>' +
      [1, 0.5, 0].map((t) => `<span style="top:${(1 - t) * 100}%">${(floor + t * SURFACE_RANGE_DB).toFixed(1)}</span>`).join('');
    this.controls.update();
    this.render();
  }

  render() {
    this.renderer.render(this.scene, this.camera);
  }
}
