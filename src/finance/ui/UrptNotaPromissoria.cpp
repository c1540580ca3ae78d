#include "finance/ui/UrptNotaPromissoria.h"

#include "core/Exception.h"
#include "core/UConfig.h"
#include "core/UDestinoImpressao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "devices/UMiniImpressora.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <memory>

namespace {

struct UrptNotaPromissoria_Ampulheta
{
    UrptNotaPromissoria_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UrptNotaPromissoria_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TrptNotaPromissoria::TrptNotaPromissoria(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("rptNotaPromissoria"));
    setWindowTitle(QStringLiteral("Nota Promissoria"));

    cbTipoImpressora = new TComboBoxEx2(this);
    cbTipoImpressora->setObjectName(QStringLiteral("cbTipoImpressora"));
    cbTipoImpressora->SetAutoDrop(false);
    cbTipoImpressora->SetItems(TNotaPromissoria::TiposImpressao());
    lblPorta = new QLabel(QStringLiteral("Informe a porta ou o compartilhamento na rede"), this);
    lblPorta->setObjectName(QStringLiteral("lblPorta"));
    edtPorta = new TEditEx(this);
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnImprimir->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto *box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Tipo de Impressão"), this));
    box->addWidget(cbTipoImpressora);
    box->addWidget(lblPorta);
    box->addWidget(edtPorta);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnCancelar);
    box->addLayout(botoes);

    connect(cbTipoImpressora, &QComboBox::currentIndexChanged, this, [this] { atualizarPorta(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    atualizarPorta();
}

void TrptNotaPromissoria::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_executado && !event->spontaneous()) {
        Execute();
    }
}

void TrptNotaPromissoria::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Imprimir();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TrptNotaPromissoria::atualizarPorta()
{
    const int tipo = cbTipoImpressora->currentIndex();
    const bool matricial = tipo == tinMatricialContinuo || tipo == tinMatricialBobina;
    lblPorta->setVisible(matricial);
    edtPorta->setVisible(matricial);
}

void TrptNotaPromissoria::Execute()
{
    m_executado = true;
    TImpressoraMatricial *cfg = TConfigIni::GetInstance()->ImpressoraMatricial();
    cbTipoImpressora->setCurrentIndex(TNotaPromissoria::TipoValido(cfg->Tipo()));
    edtPorta->setText(cfg->Porta());
    atualizarPorta();
}

bool TrptNotaPromissoria::Imprimir()
{
    try {
        UrptNotaPromissoria_Ampulheta ampulheta;
        const int tipo = TNotaPromissoria::TipoValido(cbTipoImpressora->currentIndex());
        TImpressoraMatricial *cfg = TConfigIni::GetInstance()->ImpressoraMatricial();
        cfg->SetTipo(tipo);
        cfg->SetPorta(edtPorta->text());
        switch (tipo) {
        case tinA4:
        case tinA5: {
            TReport r;
            MontarPagina(r, Nota, Emitente, Credor, tipo == tinA5);
            return PrintReport(r, this, windowTitle(), true);
        }
        case tinMatricialContinuo:
            ShowMessageBox(QStringLiteral("Tipo de impressão não disponível."), windowTitle(), MsgFlags::Information);
            return false;
        case tinMiniImpressora:
            return imprimirMiniImpressora();
        default:
            break;
        }
        const QString porta = edtPorta->text().trimmed();
        if (porta.isEmpty()) {
            ShowMessageBox(QStringLiteral("Informa a porta da impressora."), windowTitle(), MsgFlags::Information);
            edtPorta->setFocus(Qt::OtherFocusReason);
            return false;
        }
        try {
            // Only an existing character device or a print queue; a file is never written.
            TDestinoImpressao::EnviarPara(porta, TNotaPromissoria::BytesBobina(Nota, Emitente, Credor));
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Information);
            return false;
        }
        return true;
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return false;
    }
}

bool TrptNotaPromissoria::imprimirMiniImpressora()
{
    // Without a receipt printer in the settings the choice does nothing.
    if (TConfigIni::GetInstance()->MiniImpressora()->Fabricante() == int(TImpressoras::impNenhuma)) {
        return false;
    }
    try {
        std::unique_ptr<AMiniImpressora> impressora = TMiniImpressoraFactory::GetAMiniImpressora();
        if (!impressora) {
            throw Exception(QStringLiteral("Mini-Impressora Não CONECTADA"));
        }
        TNotaPromissoria::ImprimirMiniImpressora(*impressora, Nota, Emitente, Credor);
        return true;
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("Mini-Impressora Não CONECTADA"), windowTitle(), MsgFlags::Error);
        return false;
    }
}

void TrptNotaPromissoria::MontarPagina(TReport &r, const TNota &nota, const TPessoaNota &emitente,
                                       const TPessoaNota &credor, bool a5)
{
    r.Titulo = QStringLiteral("NOTA PROMISSÓRIA");
    r.CabecalhoPagina = false;
    r.Summary = false;
    r.Papel = a5 ? TReportPapel::A5 : TReportPapel::A4;
    r.Paisagem = a5;
    r.SetRows(std::make_unique<TFuncRows>([] { return 1; }, [](int, const QString &) { return QVariant(); }));
    r.AddBandaLivre(0, [nota, emitente, credor](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
        const double x = rect.left() + 4;
        const double w = rect.width() - 8;
        double y = rect.top() + 3;
        auto linha = [&](const QString &texto, double pt, bool negrito, Qt::Alignment al = Qt::AlignLeft,
                         double altura = 5.5) {
            p.setFont(info.Fonte(pt, negrito));
            p.drawText(QRectF(x, y, w, altura), al | Qt::AlignVCenter | Qt::TextWordWrap, texto);
            y += altura;
        };
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        linha(QStringLiteral("NOTA PROMISSÓRIA"), 16, true, Qt::AlignHCenter, 9);
        p.setFont(info.Fonte(10, true));
        p.drawText(QRectF(x, y, w / 3, 6), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("N: ") + TNotaPromissoria::Numero(nota, 10));
        p.drawText(QRectF(x + w / 3, y, w / 3, 6), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("VENCIMENTO: ") + TNotaPromissoria::DataPorExtenso(nota.Vencimento));
        p.drawText(QRectF(x + 2 * w / 3, y, w / 3, 6), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("R$: ") + TNotaPromissoria::ValorTexto(nota));
        y += 9;
        linha(TNotaPromissoria::ParagrafoPagina(nota, credor), 10, false, Qt::AlignLeft, 15);
        linha(TNotaPromissoria::ValorExtenso(nota), 10, true, Qt::AlignLeft, 10);
        linha(QStringLiteral("EM MOEDA CORRENTE DESTE PAIS"), 10, false);
        y += 2;
        linha(QStringLiteral("PAGAVEL EM: ") + TNotaPromissoria::PagavelEm(credor), 10, false);
        linha(QStringLiteral("EMITENTE: ") + emitente.Nome, 10, false);
        linha(QStringLiteral("CPF/CNPJ: ") + emitente.CpfCnpj, 10, false);
        linha(QStringLiteral("ENDEREÇO: ") + TNotaPromissoria::Endereco(emitente), 10, false, Qt::AlignLeft, 10);
        y += 4;
        linha(TNotaPromissoria::DataPorExtenso(nota.Emissao), 10, false, Qt::AlignRight);
        y += 8;
        const double regua = w / 2;
        p.drawLine(QPointF(x + w - regua, y), QPointF(x + w, y));
        y += 1;
        p.setFont(info.Fonte(9, false));
        p.drawText(QRectF(x + w - regua, y, regua, 5), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("assinatura do emitente"));
    });
}
