// The structure in 3D: wires as tubes coloured by their segment currents
// (magnitude or phase), patches as their quadrilaterals coloured by their
// surface current, the ground plane and radial screen, sources and loads
// marked; rotate, zoom and pan with the mouse, hover a segment for its
// current.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { colourAt, gradientCss } from './colours.js';

// The corners of a patch: the square of its area in its plane, along its
// two tangents (how the solver divides it at a wire junction).
export function patchCorners(centre, t1, t2, area) {
  const h = Math.sqrt(area) / 2;
  const at = (a, b) => [0, 1, 2].map((k) => centre[k] + a * h * t1[k] + b * h * t2[k]);
  return [at(1, 1), at(-1, 1), at(-1, -1), at(1, -1)];
}

// The segments a load row applies to, as the loading does: tag 0 names
// segment numbers first..last (both 0: every segment), another tag its
// segments or those at positions first..last along it.
export function loadedSegments(segments, row) {
  const out = [];
  let position = 0;
  for (const s of segments) {
    if (row.tag === 0) {
      if ((row.first !== 0 || row.last !== 0) && (s.segment < row.first || s.segment > row.last)) continue;
    } else {
      if (s.tag !== row.tag) continue;
      ++position;
      if (row.first !== 0 && (position < row.first || position > row.last)) continue;
    }
    out.push(s.segment);
  }
  return out;
}

const fmt = (v, d = 4) => (Math.abs(v) >= 1e-3 && Math.abs(v) < 1e5) || v === 0 ? v.toPrecision(d) : v.toExponential(d - 1);

export class StructureView {
  constructor(container, colourBar, hover) {
    this.container = container;
    this.colourBar = colourBar;
    this.hover = hover;
    const w = container.clientWidth, h = container.clientHeight;
    this.renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
    this.renderer.setPixelRatio(1);
    this.renderer.setSize(w, h);
    this.renderer.setClearColor(0xffffff);
    container.appendChild(this.renderer.domElement);
    this.camera = new THREE.PerspectiveCamera(40, w / h, 1e-4, 1e6);
    this.camera.up.set(0, 0, 1);
    this.controls = new OrbitControls(this.camera, this.renderer.domElement);
    this.controls.addEventListener('change', () => this.render());
    this.scene = new THREE.Scene();
    this.raycaster = new THREE.Raycaster();
    this.renderer.domElement.addEventListener('pointermove', (e) => this.onHover(e));
    this.renderer.domElement.addEventListener('pointerleave', () => (this.hover.style.display = 'none'));
  }

  // Builds the scene of a structure (JSON "structures" entry), its patch
  // tangents (the section's segment table), the ground of the environment
  // record, and the marked source and loaded segments.
  setStructure(structure, tangents, environment, sources, loads) {
    this.scene.clear();
    this.segments = structure.segments;
    const all = [];
    for (const s of structure.segments) all.push(s.end1_m, s.end2_m);
    this.patchCornerList = structure.patches.map((p, i) => {
      const t = tangents[i] || { tangent1: [1, 0, 0], tangent2: [0, 1, 0] };
      const c = patchCorners(p.centre_m, t.tangent1, t.tangent2, p.area_m2);
      all.push(...c);
      return c;
    });
    const box = new THREE.Box3();
    for (const p of all) box.expandByPoint(new THREE.Vector3(...p));
    const ground = environment && environment.ground !== 'free_space';
    const radials = ground && environment.radials ? environment.radials : 0;
    if (radials) box.expandByPoint(new THREE.Vector3(environment.screen_length_m, environment.screen_length_m, 0)).expandByPoint(new THREE.Vector3(-environment.screen_length_m, -environment.screen_length_m, 0));
    if (ground) box.expandByPoint(new THREE.Vector3(box.min.x, box.min.y, 0));
    if (box.isEmpty()) box.set(new THREE.Vector3(-1, -1, -1), new THREE.Vector3(1, 1, 1));
    const size = Math.max(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z, 1e-6);
    this.size = size;

    // Wires: one tube a segment, at least a little thick to be seen.
    const tube = new THREE.CylinderGeometry(1, 1, 1, 10, 1, false);
    const material = new THREE.MeshBasicMaterial({ color: 0xffffff });
    this.wires = new THREE.InstancedMesh(tube, material, Math.max(1, structure.segments.length));
    this.wires.count = structure.segments.length;
    const m = new THREE.Matrix4(), q = new THREE.Quaternion(), yAxis = new THREE.Vector3(0, 1, 0);
    structure.segments.forEach((s, i) => {
      const a = new THREE.Vector3(...s.end1_m), b = new THREE.Vector3(...s.end2_m);
      const dir = b.clone().sub(a);
      const len = dir.length();
      const r = Math.max(s.radius_m, size * 0.004);
      q.setFromUnitVectors(yAxis, dir.clone().normalize());
      m.compose(a.clone().add(b).multiplyScalar(0.5), q, new THREE.Vector3(r, len, r));
      this.wires.setMatrixAt(i, m);
      this.wires.setColorAt(i, new THREE.Color(0x3366cc));
    });
    this.scene.add(this.wires);

    // Patches: two triangles each, coloured per patch; their outlines.
    if (this.patchCornerList.length) {
      const pos = [], edges = [];
      for (const c of this.patchCornerList) {
        pos.push(...c[0], ...c[1], ...c[2], ...c[0], ...c[2], ...c[3]);
        for (let k = 0; k < 4; ++k) edges.push(...c[k], ...c[(k + 1) % 4]);
      }
      const g = new THREE.BufferGeometry();
      g.setAttribute('position', new THREE.Float32BufferAttribute(pos, 3));
      g.setAttribute('color', new THREE.Float32BufferAttribute(new Float32Array(pos.length).fill(0.6), 3));
      this.patchMesh = new THREE.Mesh(g, new THREE.MeshBasicMaterial({ vertexColors: true, side: THREE.DoubleSide, polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1 }));
      this.scene.add(this.patchMesh);
      const eg = new THREE.BufferGeometry();
      eg.setAttribute('position', new THREE.Float32BufferAttribute(edges, 3));
      this.scene.add(new THREE.LineSegments(eg, new THREE.LineBasicMaterial({ color: 0x555555 })));
    } else {
      this.patchMesh = null;
    }

    // The ground at z = 0 and its radial wires.
    if (ground) {
      const extent = size * 1.4;
      const cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
      const plane = new THREE.Mesh(new THREE.PlaneGeometry(extent, extent), new THREE.MeshBasicMaterial({ color: environment.ground === 'perfect' ? 0x9999aa : 0x8a7a55, transparent: true, opacity: 0.25, side: THREE.DoubleSide, depthWrite: false }));
      plane.position.set(cx, cy, 0);
      this.scene.add(plane);
      const grid = new THREE.GridHelper(extent, 10, 0x998866, 0xbbaa88);
      grid.rotation.x = Math.PI / 2;
      grid.position.set(cx, cy, 0);
      this.scene.add(grid);
      if (radials) {
        const rp = [];
        for (let k = 0; k < radials; ++k) {
          const a = (2 * Math.PI * k) / radials;
          rp.push(0, 0, 0, environment.screen_length_m * Math.cos(a), environment.screen_length_m * Math.sin(a), 0);
        }
        const rg = new THREE.BufferGeometry();
        rg.setAttribute('position', new THREE.Float32BufferAttribute(rp, 3));
        this.scene.add(new THREE.LineSegments(rg, new THREE.LineBasicMaterial({ color: 0x664422 })));
      }
    }

    // Sources (red balls) and loads (orange cubes) at their segment centres.
    const bySegment = new Map(structure.segments.map((s) => [s.segment, s]));
    const centreOf = (s) => s.end1_m.map((v, k) => (v + s.end2_m[k]) / 2);
    const mark = (segs, geometry, colour, wireframe) => {
      for (const n of new Set(segs)) {
        const s = bySegment.get(n);
        if (!s) continue;
        const mesh = new THREE.Mesh(geometry, new THREE.MeshBasicMaterial({ color: colour, wireframe }));
        mesh.position.set(...centreOf(s));
        this.scene.add(mesh);
      }
    };
    mark(loads, new THREE.BoxGeometry(size * 0.03, size * 0.03, size * 0.03), 0xff8800, true);
    mark(sources, new THREE.SphereGeometry(size * 0.015, 16, 12), 0xdd0000, false);
    this.scene.add(new THREE.AxesHelper(size * 0.15));

    // Looking from the front-right, a little above.
    const centre = box.getCenter(new THREE.Vector3());
    this.controls.target.copy(centre);
    this.camera.position.copy(centre).add(new THREE.Vector3(0.75, -1.0, 0.55).multiplyScalar(size));
    this.camera.near = size * 1e-3;
    this.camera.far = size * 100;
    this.camera.updateProjectionMatrix();
    this.controls.update();
  }

  // Colours the wires and patches by a currents record (JSON "currents"
  // entry), by magnitude or phase; updates the colour bar.
  setCurrents(currents, part) {
    this.currents = currents ? new Map(currents.segments.map((c) => [c.segment, c])) : new Map();
    // dB: 40 dB down from the largest magnitude, so that weak currents
    // (a plate away from its feed) still show their pattern.
    const value = (c) => (part === 'phase' ? c.phase_deg : c.mag);
    const segValues = this.segments.map((s) => {
      const c = this.currents.get(s.segment);
      return c ? value(c.current_a) : NaN;
    });
    const patchValues = (currents ? currents.patches : []).map((p) =>
      part === 'phase' ? p.t1_a_per_m.phase_deg : Math.hypot(p.t1_a_per_m.mag, p.t2_a_per_m.mag));
    let lo = 0, hi;
    if (part === 'phase') {
      lo = -180; hi = 180;
    } else {
      hi = Math.max(1e-300, ...segValues.filter(Number.isFinite), 0);
    }
    const patchHi = part === 'phase' ? hi : Math.max(1e-300, ...patchValues, 0);
    const scaled = (v, top) => (part === 'db' ? 1 + (20 * Math.log10(Math.max(v, 1e-300) / top)) / 40 : (v - lo) / (top - lo));
    const colour = new THREE.Color();
    segValues.forEach((v, i) => {
      if (Number.isFinite(v)) colour.setRGB(...colourAt(scaled(v, hi)));
      else colour.set(0x999999);
      this.wires.setColorAt(i, colour);
    });
    if (this.wires.instanceColor) this.wires.instanceColor.needsUpdate = true;
    if (this.patchMesh) {
      const attr = this.patchMesh.geometry.getAttribute('color');
      patchValues.forEach((v, i) => {
        const c = colourAt(scaled(v, patchHi));
        for (let k = 0; k < 6; ++k) attr.setXYZ(6 * i + k, ...c);
      });
      attr.needsUpdate = true;
    }
    const bar = this.colourBar;
    bar.style.background = gradientCss();
    const label = (t) => (part === 'phase' ? (lo + t * (hi - lo)).toFixed(0) : part === 'db' ? `${((t - 1) * 40).toFixed(0)} dB` : fmt(t * hi, 3));
    bar.innerHTML = `<span class="unit">${part === 'phase' ? 'phase (deg)' : '|I| (A)'}</span>` +
      [1, 0.5, 0].map((t) => `<span style="top:${(1 - t) * 100}%">${label(t)}</span>`).join('') +
      (part !== 'phase' ? `<span style="top:110%">wires: ${part === 'db' ? '0 dB = ' : 'top '}${fmt(hi, 3)} A</span>` : '') +
      (this.patchMesh && part !== 'phase' ? `<span style="top:120%">patches: ${part === 'db' ? '0 dB = ' : 'top '}${fmt(patchHi, 3)} A/m</span>` : '');
    this.render();
  }

  onHover(e) {
    if (!this.wires) return;
    const rect = this.renderer.domElement.getBoundingClientRect();
    const p = new THREE.Vector2(((e.clientX - rect.left) / rect.width) * 2 - 1, -((e.clientY - rect.top) / rect.height) * 2 + 1);
    this.raycaster.setFromCamera(p, this.camera);
    const hit = this.raycaster.intersectObject(this.wires)[0];
    if (!hit) {
      this.hover.style.display = 'none';
      return;
    }
    const s = this.segments[hit.instanceId];
    const c = this.currents && this.currents.get(s.segment);
    const centre = s.end1_m.map((v, k) => (v + s.end2_m[k]) / 2);
    this.hover.textContent = `tag ${s.tag}, segment ${s.segment}\n` +
      (c ? `I = ${fmt(c.current_a.re)} ${c.current_a.im < 0 ? '-' : '+'} j${fmt(Math.abs(c.current_a.im))} A\n|I| = ${fmt(c.current_a.mag)} A, ${c.current_a.phase_deg.toFixed(1)} deg\n` : '') +
      `at (${centre.map((v) => fmt(v)).join(', ')}) m`;
    this.hover.style.left = `${e.clientX - rect.left + 14}px`;
    this.hover.style.top = `${e.clientY - rect.top + 14}px`;
    this.hover.style.display = 'block';
  }

  render() {
    this.renderer.render(this.scene, this.camera);
  }
}
