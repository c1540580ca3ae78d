// The monthly tax files for the accountant: the EFD ICMS/IPI file and, when asked, the SINTEGRA
// file of a period, packed with the period's XML documents into one archive, uploaded, and
// announced by e-mail; the month is then recorded so the reminder stops.
#pragma once

#include "core/uReturnCustom.h"
#include "taxfiles/UBaseEFD.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QPushButton;
class QShowEvent;
class TConexao;

namespace UProgressoEFD {
class TProgressoEFD;
}

class TfrmSped : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool GravarDadosECF MEMBER GravarDadosECF)
    Q_PROPERTY(bool GravarDadosLMC MEMBER GravarDadosLMC)
public:
    explicit TfrmSped(QWidget *parent = nullptr);
    ~TfrmSped() override;

    // Passed to the file writers; the menu entry turns both off.
    bool GravarDadosECF = true;
    bool GravarDadosLMC = true;
    // The connection of the screen (the shared one unless a test gives its own).
    TConexao *fConector = nullptr;

    // Hooks: the day (for the defaults and the month recorded), the folder chooser, the XML
    // folders of the period (NF-e emitter, then SAT driver; a failing source comes back as a
    // result with its message), the upload, the file explorer and the EFD progress binding.
    static inline std::function<QDate()> Hoje;
    static inline std::function<QString(QWidget *pai, const QString &titulo)> EscolherPasta;
    static inline std::function<QList<TReturnList<QString>>(TConexao &, const QDate &, const QDate &)> PastasXML;
    static inline std::function<void(const QString &arquivo, const QString &periodo, TConexao &, TReturnBoolean &)>
        EnviarArquivo;
    static inline std::function<void(const QString &pasta)> AbrirPasta;
    static inline UProgressoEFD::TProgressoEFD *ProgressoEFD = nullptr;

    // The archive of the last generation that packed one.
    QString UltimoArquivo;

    void btnGerarClick();
    // Ticks the inventory exactly for a February end and proposes the previous year's last day.
    void RegraDataFim();
    // One "@" and a dot in the part after it.
    static bool EmailValido(const QString &email);

    QCalendarWidget *mcInicio;
    QCalendarWidget *mcFim;
    QCheckBox *cbEfd;
    QCheckBox *cbSintegra;
    QComboBox *cbCSTs;
    QCheckBox *cbGerarInventario;
    QDateEdit *dtpInventario;
    QCheckBox *cbIncluirXML;
    QPushButton *btnGerar;
    QPushButton *btnSair;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TConexao &Conexao() const;
    void Gerar();
    void Avisar(TConexao &c);
    // Where both files read the CSTs from: the product or the document's item.
    UBaseEFD::TOrigemCSTs OrigemCSTsEscolhida() const;
};
