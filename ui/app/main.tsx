import { render } from 'preact';
import { App } from './App';
import { pontPresent } from '../lib/hote';
import '../../assets/domelia.css';

document.documentElement.dataset.pont = pontPresent() ? 'present' : 'absent';
const racine = document.getElementById('app');
if (racine) render(<App />, racine);
