// The one client of the core's commands, typed from catalogue/commandes.json (the file the C++ gate
// checks every call against): `commande.lire_table({ table })` instead of a command named as a string.
// A command the file does not declare, or an argument it does not list, does not compile.
import contrat from '../../catalogue/commandes.json';
import { invoquer } from '../lib/hote';

type Contrat = (typeof contrat)['commandes'];
export type NomCommande = keyof Contrat;
/** The arguments a command declares; the core checks their types and bounds. */
export type ArgumentsDe<N extends NomCommande> = { [A in keyof Contrat[N]['arguments']]?: unknown };

/** Sends one command: resolves with its result, rejects with the core's French sentence. */
export type Appeler = <T>(commande: NomCommande, args: Record<string, unknown>) => Promise<T>;

export type ClientCommandes = {
  [N in NomCommande]: <T = unknown>(args?: ArgumentsDe<N>) => Promise<T>;
};

/** The declared command names, in the file's order. */
export const NOMS_COMMANDES = Object.keys(contrat.commandes) as NomCommande[];

const parLePont: Appeler = (nom, args) => invoquer(nom, args, 'local');

/** A client over `appeler` (the desktop bridge by default; tests give their own). */
export function clientCommandes(appeler: Appeler = parLePont): ClientCommandes {
  const client: Record<string, (args?: Record<string, unknown>) => Promise<unknown>> = {};
  for (const nom of NOMS_COMMANDES) client[nom] = (args = {}) => appeler(nom, args);
  return client as ClientCommandes;
}

/** The client every screen uses. */
export const commande = clientCommandes();
