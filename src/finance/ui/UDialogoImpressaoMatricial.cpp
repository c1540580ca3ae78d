#include "finance/ui/UDialogoImpressaoMatricial.h"

#include "core/Exception.h"
#include "core/UConfig.h"
#include "core/UDestinoImpressao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "finance/UReciboConta.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TAmpulhetaImpressao::TAmpulhetaImpressao()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TAmpulhetaImpressao::~TAmpulhetaImpressao()
{
    QApplication::restoreOverrideCursor();
}

TDialogoImpressaoMatricial::TDialogoImpressaoMatricial(QWidget *parent, const QString &nome, const QString &titulo,
                                                       const QStringList &tipos)
    : QDialog(parent)
{
    setObjectName(nome);
    setWindowTitle(titulo);

    cbTipoImpressora = new TComboBoxEx2(this);
    cbTipoImpressora->setObjectName(QStringLiteral("cbTipoImpressora"));
    cbTipoImpressora->SetAutoDrop(false);
    cbTipoImpressora->SetItems(tipos);
    lblPorta = new QLabel(QStringLiteral("Informe a porta ou o compartilhamento na rede"), this);
    lblPorta->setObjectName(QStringLiteral("lblPorta"));
    edtPorta = new TEditEx(this);
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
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

void TDialogoImpressaoMatricial::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_executado && !event->spontaneous()) {
        Execute();
    }
}

void TDialogoImpressaoMatricial::atualizarPorta()
{
    const int tipo = cbTipoImpressora->currentIndex();
    const bool matricial = tipo == tirMatricialContinuo || tipo == tirMatricialBobina;
    lblPorta->setVisible(matricial);
    edtPorta->setVisible(matricial);
}

void TDialogoImpressaoMatricial::Execute()
{
    m_executado = true;
    TImpressoraMatricial *cfg = TConfigIni::GetInstance()->ImpressoraMatricial();
    cbTipoImpressora->setCurrentIndex(TipoValido(cfg->Tipo()));
    edtPorta->setText(cfg->Porta());
    atualizarPorta();
}

int TDialogoImpressaoMatricial::GuardarTipo()
{
    const int tipo = TipoValido(cbTipoImpressora->currentIndex());
    TImpressoraMatricial *cfg = TConfigIni::GetInstance()->ImpressoraMatricial();
    cfg->SetTipo(tipo);
    cfg->SetPorta(edtPorta->text());
    return tipo;
}

bool TDialogoImpressaoMatricial::EnviarBobina(const QByteArray &job)
{
    const QString porta = edtPorta->text().trimmed();
    if (porta.isEmpty()) {
        ShowMessageBox(QStringLiteral("Informa a porta da impressora."), windowTitle(), MsgFlags::Information);
        edtPorta->setFocus(Qt::OtherFocusReason);
        return false;
    }
    try {
        // Only an existing character device or a print queue; a file is never written.
        TDestinoImpressao::EnviarPara(porta, job);
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Information);
        return false;
    }
    return true;
}

void MontarPaginaDocumento(TReport &r, const QString &titulo, bool a5, TReportDesenho desenho)
{
    r.Titulo = titulo;
    r.CabecalhoPagina = false;
    r.Summary = false;
    r.Papel = a5 ? TReportPapel::A5 : TReportPapel::A4;
    r.Paisagem = a5;
    r.SetRows(std::make_unique<TFuncRows>([] { return 1; }, [](int, const QString &) { return QVariant(); }));
    r.AddBandaLivre(0, std::move(desenho));
}

TPaginaDocumento::TPaginaDocumento(QPainter &painter, const QRectF &rect, const TReportDesenhoInfo &desenho)
    : p(painter), info(desenho), x(rect.left() + 4), w(rect.width() - 8), y(rect.top() + 3)
{
    p.setPen(QPen(Qt::black, 0));
    p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
}

void TPaginaDocumento::Cabecalho(const QString &titulo, const QString &esquerda, const QString &centro,
                                 const QString &direita)
{
    Linha(titulo, 16, true, Qt::AlignHCenter, 9);
    p.setFont(info.Fonte(10, true));
    p.drawText(QRectF(x, y, w / 3, 6), Qt::AlignLeft | Qt::AlignVCenter, esquerda);
    p.drawText(QRectF(x + w / 3, y, w / 3, 6), Qt::AlignHCenter | Qt::AlignVCenter, centro);
    p.drawText(QRectF(x + 2 * w / 3, y, w / 3, 6), Qt::AlignRight | Qt::AlignVCenter, direita);
    y += 9;
}

void TPaginaDocumento::Linha(const QString &texto, double pt, bool negrito, Qt::Alignment al, double altura)
{
    p.setFont(info.Fonte(pt, negrito));
    p.drawText(QRectF(x, y, w, altura), al | Qt::AlignVCenter | Qt::TextWordWrap, texto);
    y += altura;
}
