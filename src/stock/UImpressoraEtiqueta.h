// The label-printer layer: a printer model (its command language), the port, resolution,
// temperature, back-feed, unit, memory clearing and speed, and the drawing of text and
// barcode elements on the current label, printed a row at a time with copies and advance.
// The commands of a print run are collected into one job and handed to the printer target
// of the port (core's TDestinoImpressao: a character device or a CUPS queue; or a network
// printer's raw port, "tcp:host:porta") when the printer is deactivated. Each language is a TEtqLinguagem that turns
// the settings and the elements into bytes; PPLA, PPLB, ZPL II and EPL2 are built in.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

// The printer models, in the order their codes are stored.
enum TEtqModelo { etqNenhum = 0, etqPpla = 1, etqPplb = 2, etqZPLII = 3, etqEpl2 = 4 };
enum TEtqDPI { dpi203 = 0, dpi300 = 1, dpi600 = 2 };
enum TEtqBackFeed { bfNone = 0, bfOn = 1, bfOff = 2 };
// Distances handed to the layer: millimetres, or the printer's own dots.
enum TEtqUnidade { etqMilimetros = 0, etqDots = 1 };
// Turns of an element, counter-clockwise.
enum TEtqOrientacao { orNormal = 0, or270 = 1, or180 = 2, or90 = 3 };
enum TEtqBarra { barEAN13 = 0 };
// Whether the human-readable digits are printed under the bars.
enum TEtqBarraExibeCodigo { becPadrao = 0, becSIM = 1, becNAO = 2 };

// The settings of a run, as the languages read them.
struct TEtqConfig
{
    TEtqModelo Modelo = etqNenhum;
    TEtqDPI DPI = dpi203;
    int Temperatura = 10;
    TEtqBackFeed BackFeed = bfNone;
    TEtqUnidade Unidade = etqMilimetros;
    bool LimparMemoria = true;
    int Velocidade = -1; // -1: the printer's own speed

    // Dots per inch of DPI.
    int PontosPorPolegada() const;
    // A distance of the unit in dots (nearest) and in tenths of a millimetre (nearest).
    int EmPontos(double valor) const;
    int EmDecimosMm(double valor) const;
};

struct TEtqElemento
{
    enum TTipo { Texto, Barras } Tipo = Texto;
    TEtqOrientacao Orientacao = orNormal;
    int Fonte = 1;    // text: font
    int MultH = 1;    // text: horizontal multiplier
    int MultV = 1;    // text: vertical multiplier
    int SubFonte = 0; // text: size of a scalable font (0 for the fixed fonts)
    bool Reverso = false;
    TEtqBarra Barra = barEAN13;
    // The printer's own type code when the caller gave one ("E30", EPL2's EAN-13); empty
    // otherwise. Only codes the layer knows are taken, each standing for a TEtqBarra.
    QString TipoBarras;
    int BarraLarga = 2; // barcode: wide bar width
    int BarraFina = 2;  // barcode: narrow bar width
    double AlturaBarras = 0;
    TEtqBarraExibeCodigo ExibeCodigo = becPadrao;
    double Vertical = 0;
    double Horizontal = 0;
    QString Conteudo;
};

// A printer command language. Texts reach it as the caller gave them: each language removes
// or escapes what its commands cannot carry.
class TEtqLinguagem
{
public:
    virtual ~TEtqLinguagem() = default;
    // What opens a print job (units, memory, set-up).
    virtual QByteArray Inicio(const TEtqConfig &cfg) = 0;
    // One label (a row of the liner) with its elements, `copias` times, fed by `avanco`.
    virtual QByteArray Etiqueta(const TEtqConfig &cfg, const QList<TEtqElemento> &elementos, int copias,
                                int avanco) = 0;
    // What closes the job.
    virtual QByteArray Fim(const TEtqConfig &cfg) = 0;
};

// The text as bytes of the printers' code page, 850 (characters it lacks become "?").
QByteArray EtqCodificar(const QString &texto);
// The text without control characters (C0, DEL and C1), which would open or break commands.
QString EtqSemControles(const QString &texto);
// The barcode data of an EAN-13: 12 digits, or 13 whose last is the check digit.
bool EtqEAN13Valido(const QString &codigo);

std::unique_ptr<TEtqLinguagem> CriarLinguagemPpla();
std::unique_ptr<TEtqLinguagem> CriarLinguagemPplb();
std::unique_ptr<TEtqLinguagem> CriarLinguagemZplII();
std::unique_ptr<TEtqLinguagem> CriarLinguagemEpl2();

class TImpressoraEtiqueta
{
public:
    TImpressoraEtiqueta();
    ~TImpressoraEtiqueta();
    TImpressoraEtiqueta(const TImpressoraEtiqueta &) = delete;
    TImpressoraEtiqueta &operator=(const TImpressoraEtiqueta &) = delete;

    // Setting the model installs its language (none for etqNenhum; a model without a
    // language of its own here raises when the printer is activated).
    TEtqModelo Modelo() const { return m_cfg.Modelo; }
    void SetModelo(TEtqModelo modelo);
    // A language of the caller's in place of the model's (a recording one in tests, say).
    void SetLinguagem(std::unique_ptr<TEtqLinguagem> linguagem);

    QString Porta;
    TEtqDPI DPI() const { return m_cfg.DPI; }
    void SetDPI(TEtqDPI v) { m_cfg.DPI = v; }
    int Temperatura() const { return m_cfg.Temperatura; }
    void SetTemperatura(int v) { m_cfg.Temperatura = v; }
    TEtqBackFeed BackFeed() const { return m_cfg.BackFeed; }
    void SetBackFeed(TEtqBackFeed v) { m_cfg.BackFeed = v; }
    TEtqUnidade Unidade() const { return m_cfg.Unidade; }
    void SetUnidade(TEtqUnidade v) { m_cfg.Unidade = v; }
    bool LimparMemoria() const { return m_cfg.LimparMemoria; }
    void SetLimparMemoria(bool v) { m_cfg.LimparMemoria = v; }
    int Velocidade() const { return m_cfg.Velocidade; }
    void SetVelocidade(int v) { m_cfg.Velocidade = v; }
    const TEtqConfig &Config() const { return m_cfg; }

    // Activation starts a job (the port must name a printer target and the model have a
    // language);
    // deactivation sends the job to the port's printer target and raises when it cannot.
    bool Ativo() const { return m_ativo; }
    void Ativar();
    void Desativar();
    // Drops the job being built without sending it.
    void Abortar();

    // Elements of the current label; positions and bar heights in the unit.
    void ImprimirTexto(TEtqOrientacao orientacao, int fonte, int multH, int multV, double vertical, double horizontal,
                       const QString &texto, int subFonte = 0, bool reverso = false);
    // Refuses an EAN-13 whose digits are not a valid code.
    void ImprimirBarras(TEtqOrientacao orientacao, TEtqBarra tipo, int barraLarga, int barraFina, double vertical,
                        double horizontal, const QString &texto, double alturaBarras,
                        TEtqBarraExibeCodigo exibeCodigo = becPadrao);
    // The same with the printer's own type code and the bar widths as texts ("E30", "2", "2");
    // a code the layer does not know, or widths that are no numbers, are refused.
    void ImprimirBarras(TEtqOrientacao orientacao, const QString &tipo, const QString &barraLarga,
                        const QString &barraFina, double vertical, double horizontal, const QString &texto,
                        double alturaBarras, TEtqBarraExibeCodigo exibeCodigo = becPadrao);
    // Prints the current label (`copias` copies, fed by `avanco`) and starts a new one.
    void Imprimir(int copias = 1, int avanco = 0);

    // Where a finished job goes when set; otherwise to the port's printer target (a character
    // device, a CUPS queue, or "tcp:host:porta" / "host:porta", a network printer's raw port,
    // 9100 unless given), which refuses any other port before a byte is written.
    static inline std::function<void(const QString &porta, const QByteArray &trabalho)> EnviarTrabalho;

private:
    TEtqConfig m_cfg;
    std::unique_ptr<TEtqLinguagem> m_linguagem;
    QList<TEtqElemento> m_elementos;
    QByteArray m_trabalho;
    bool m_ativo = false;
};
