// The process's one weighing-scale reader (TBalancaACBr): the scale of the settings file's
// BALANCA section on a serial port, its last weight as a reading state with a message for the
// operator, and the live feed of every reading into an edit and a label that a screen attaches.
//
// The scale is driven by our own serial layer over Qt SerialPort (TDispositivoBalanca) with two
// protocols, Filizola (Modelo 1) and Toledo (Modelo 2); in their basic request-answer mode both
// use the same frames:
//
//   request   ENQ (05h)
//   answer    STX (02h), a field of 5 or 6 characters, ETX (03h)
//   field     digits only        the weight in grams (three implied decimals): "01250" is 1,25 kg
//             digits with one    the weight in kilograms as written: "1.250", "0,0005"
//             "." or ","
//             "IIIII"/"IIIIII"   unstable weight          -> code -1
//             "NNNNN"/"NNNNNN"   negative weight          -> code -2
//             "SSSSS"/"SSSSSS"   overweight               -> code -10
//
// A frame is taken only when it is whole: STX, a field of the right size made of the characters
// above, ETX. A field of another size or with other characters (garbled), and no whole frame
// within the read's time-out (silence, a truncated frame), give the code -9: no communication,
// never a weight. Bytes before an STX are dropped, and an STX inside a frame starts a new one,
// so that a frame cut short by a new one is never read. A frame that arrives after its read
// timed out is thrown away by the next read, which empties the input before it asks.
// With monitoring on, the reader asks every half second while connected and takes every whole
// frame the scale sends, asked for or not (scales in continuous mode send by themselves).
//
// Readings are handled on the thread the reader lives on (the GUI thread); a reading produced
// elsewhere is queued to it. The attached controls are held as guarded pointers: a control
// destroyed without being detached is never written.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QSerialPort;
class QTimer;
class TBalanca;

enum TTipoSituacao {
    tsNaoConfigurado,
    tsOk,
    tsSemProduto,
    tsPesoInstavel,
    tsPesoNegativo,
    tsSobrePeso,
    tsSemComunicacao
};

// The protocol models this reader speaks (TBalanca::Modelo's ordinals).
enum TModeloBalanca : int { mbNenhum = 0, mbFilizola = 1, mbToledo = 2 };

// The codes a reading stands for besides a weight.
namespace CodigoBalanca {
inline constexpr Currency SemProduto = Currency(0);
inline constexpr Currency Instavel = Currency(-1);
inline constexpr Currency Negativo = Currency(-2);
inline constexpr Currency SobrePeso = Currency(-10);
inline constexpr Currency SemComunicacao = Currency(-9);
} // namespace CodigoBalanca

// One field between STX and ETX read by the model's rules: the weight in kilograms or one of
// the codes above (-9 for a field that is not whole).
Currency InterpretarCampoBalanca(TModeloBalanca modelo, const QByteArray &campo);

// The scale's serial side: configuration, activation, one read with a time-out, and continuous
// monitoring; each reading (a weight or a code) is reported through `leitura`.
class TDispositivoBalanca : public QObject
{
    Q_OBJECT
public:
    explicit TDispositivoBalanca(QObject *parent = nullptr);
    ~TDispositivoBalanca() override;

    int Modelo = mbNenhum;
    QString Porta = QStringLiteral("COM1");
    int Baud = 9600;
    int Data = 8;
    int Parity = 0;    // 0 none, 1 odd, 2 even, 3 mark, 4 space
    int Stop = 0;      // 0 one, 1 one and a half, 2 two
    int HandShake = 0; // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 DTR/DSR
    bool MonitorarBalanca = false;

    bool Ativo() const;
    // Opens the port; raises core's Exception with the reason when it cannot.
    void Ativar();
    void Desativar();
    // Asks once and waits up to `timeOutMs` for a whole frame; the reading (or -9) is reported
    // before the call returns. Raises when the scale is not active.
    void LePeso(int timeOutMs);

signals:
    void leitura(const Currency &peso);

private:
    void processarEntrada();
    void pedir();
    int m_quadros = 0; // whole frames (and garbled ones) reported since the start
    QByteArray m_entrada;
    std::unique_ptr<QSerialPort> m_porta;
    QTimer *m_monitor = nullptr;
};

class TBalancaACBr : public QObject
{
    Q_OBJECT
public:
    // Refused: the one reader comes from GetInstance.
    TBalancaACBr();
    ~TBalancaACBr() override;

    // The one reader, created on the first call; with Limpar the scale is configured again
    // from the settings file (monitoring on, not connected) and the last weight set to 0.
    static TBalancaACBr *GetInstance(bool Limpar);
    static void DeleteInstance();

    // Opens the configured scale's port (Modelo 0 opens nothing and sets the weight to 0).
    void Conectar();
    void Desconectar();
    // One reading with a time-out of 2000 ms; it arrives before the call returns.
    void LerPeso();

    Currency GetPeso() const { return m_peso; }
    TTipoSituacao GetSituacao() const;
    QString GetMensagem() const;
    static QString Mensagem(TTipoSituacao situacao);
    // The weight as the edit shows it: decimal comma, up to four decimals without trailing
    // zeros, no thousands separator.
    static QString TextoPeso(const Currency &peso);

    // The attached edit and label (any object with a "text" property; the label's "visible"
    // follows the state), or nullptr to detach. Attaching writes nothing; the next reading does.
    void SetEdit(QObject *edit) { m_edit = edit; }
    void SetLabel(QObject *label) { m_label = label; }

    // The scale's read event: every reading lands here, asked for or produced by monitoring.
    void RegistrarLeitura(const Currency &peso);

    // What the reader is configured with (read-only view of the component).
    const TDispositivoBalanca &Dispositivo() const { return *m_dispositivo; }

    static constexpr int TempoLeituraMs = 2000;

private:
    struct Privado
    {
    };
    explicit TBalancaACBr(Privado);
    void configurar(const TBalanca &cfg);

    TDispositivoBalanca *m_dispositivo = nullptr;
    Currency m_peso;
    QPointer<QObject> m_edit;
    QPointer<QObject> m_label;
};
