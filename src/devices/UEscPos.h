// Our ESC/POS layer: the tag language the receipt drivers and the fiscal extracts write, turned
// into the commands of the Epson-compatible, Bematech and Daruma printers, in code page 850 or
// 1252, and sent through a serial, USB or network port after checking that the printer answers.
//
// Tags (case does not matter): <ae> <ce> <ad> a line left, centred or right (closing forms alone,
// "</ce>", set the alignment of what follows); <n> bold, <i> italic, <s> underline, <c> condensed,
// <e> expanded, <FA> font A, each with its closing tag; <ean13> <ean8> <upca> <code93> <code39>
// <codabar> <msi> <code11> <pdf> <code128> <inter> <std> and <qrcode> around a code;
// <barra_mostrar>1</barra_mostrar> and <barra_altura>80</barra_altura> for the barcodes after
// them; </corte_total> a full cut and </logo> the logo stored in the printer. "&lt;", "&gt;" and
// "&amp;" stand for the characters; anything else prints as it is.
//
// Every source line that holds text or an alignment block ends with a line feed (an empty block is
// a blank line); a line of commands alone (barcode, logo, cut) feeds nothing more.
#pragma once

#include "core/CodePages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class TPortaDispositivo;

enum class TEscPosModelo { ppTexto, ppEscPosEpson, ppEscBematech, ppEscDaruma };
using TEscPosPaginaCodigo = TPaginaCodigo; // the code pages of core/CodePages.h

// Caller text (product and customer names...) made safe for the tags: "&" and "<" become "&amp;"
// and "&lt;", so that it always prints literally.
QString EscPosTexto(const QString &texto);
// 8-bit text in the code page; a character the page lacks becomes "?", and so do control
// characters (a tab becomes a blank), so that text never carries printer commands (CodificarPagina).
inline QByteArray EscPosCodificar(const QString &texto, TEscPosPaginaCodigo pagina)
{
    return CodificarPagina(texto, pagina);
}

// Turns tagged text into one model's commands. It keeps the printer's style and alignment between
// calls, as the printer does, so it lives as long as the printer is open.
class TEscPosTradutor
{
public:
    TEscPosTradutor(TEscPosModelo modelo, TEscPosPaginaCodigo pagina);

    // The printer's reset and the code page; the tracked state starts again from it.
    QByteArray Inicializar();
    // Text without tag decoding prints as it is (line feeds apart); without page conversion it
    // goes as Latin-1.
    QByteArray Traduzir(const QString &texto, bool decodificarTags = true, bool codificarPagina = true);
    QByteArray Corte(bool parcial) const;
    QByteArray Gaveta(int gaveta) const;
    // The status request and whether an answer to it is a status.
    QByteArray PedidoStatus() const;
    bool RespostaStatusValida(const QByteArray &resposta) const;

private:
    enum class TAlinhar { Esquerda = 0, Centro = 1, Direita = 2 };
    struct TComandos;
    const TComandos &Cmd() const;
    void ZerarEstado();
    void Texto(QByteArray &saida, QChar c, bool codificar);
    void FimDeLinha(QByteArray &saida, bool ultimo);
    void QuebrarSeIniciada(QByteArray &saida);
    void AplicarAlinhamento(QByteArray &saida);
    void AplicarEstilos(QByteArray &saida);
    bool Tag(QByteArray &saida, const QString &texto, qsizetype &i, bool codificar);
    void CodigoDeBarras(QByteArray &saida, const QString &tipo, const QString &codigo, bool codificar);
    TAlinhar AlinhamentoDesejado() const;

    TEscPosModelo m_modelo;
    TEscPosPaginaCodigo m_pagina;
    // Levels of the style tags now open, and what the printer was last told.
    int m_negrito = 0, m_italico = 0, m_sublinhado = 0, m_expandido = 0, m_condensado = 0, m_fonteA = 0;
    bool m_aNegrito = false, m_aItalico = false, m_aSublinhado = false, m_aExpandido = false, m_aCondensado = false,
         m_aFonteA = false;
    QList<TAlinhar> m_blocos;
    TAlinhar m_alinhamentoBase = TAlinhar::Esquerda;
    TAlinhar m_alinhamentoAplicado = TAlinhar::Esquerda;
    int m_barraAltura = 80;
    bool m_barraMostrar = true;
    // The line being composed: something printed on it, and whether it is a text line.
    bool m_linhaIniciada = false;
    bool m_linhaDeTexto = false;
    bool m_segmentoVazio = true;
};

// The ESC/POS printer the receipt drivers own: set the model, port and parameters, then Ativar.
// Its operations are virtual so that a test can stand in for it and see what a driver sends.
class TEscPosImpressora
{
public:
    TEscPosImpressora();
    virtual ~TEscPosImpressora();
    TEscPosImpressora(const TEscPosImpressora &) = delete;
    TEscPosImpressora &operator=(const TEscPosImpressora &) = delete;

    TEscPosModelo Modelo = TEscPosModelo::ppTexto;
    QString Porta;
    // Serial parameters ("BAUD=38400 HANDSHAKE=DTR/DSR"); not used by the other ports.
    QString ParamsString;
    TEscPosPaginaCodigo PaginaDeCodigo = TEscPosPaginaCodigo::pc850;
    // Ativar asks for the printer's status and fails when no status comes back.
    bool VerificarImpressora = false;
    // How long the printer has to answer the status request, in milliseconds.
    int TempoResposta = 1500;

    // Opens the port, checks the printer when asked and resets it; raises with the reason.
    virtual void Ativar();
    virtual void Desativar();
    virtual bool Ativo() const;
    virtual void Imprimir(const QString &texto, bool pulaLinha = false, bool decodificarTags = true,
                          bool codificarPagina = true, int copias = 1);
    // One line, ended as the tag rules end lines (an empty one is a blank line).
    virtual void ImprimirLinha(const QString &linha);
    virtual void CortarPapel(bool parcial = false);
    virtual void AbrirGaveta(int gaveta = 1);

private:
    void Enviar(const QByteArray &dados);

    std::unique_ptr<TPortaDispositivo> m_porta;
    std::unique_ptr<TEscPosTradutor> m_tradutor;
};
