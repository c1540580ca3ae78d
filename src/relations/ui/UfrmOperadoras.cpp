#include "relations/ui/UfrmOperadoras.h"

#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "core/UMensagens.h"
#include "core/ui/UMDI.h"
#include "database/UDM1.h"
#include "relations/ui/UfrmListaProdutos.h"

#include <QColor>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int UfrmOperadoras_Lado = 210;

TConexao &UfrmOperadoras_Conexao()
{
    if (!DM1) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

// The logos are pictures the shop installs in the program folder's "Imagens", one per operator
// ("operadora_claro.png", or .jpg, .bmp, .svg); the system carries none of its own.
QString UfrmOperadoras_Arquivo(const QString &chave)
{
    for (const char *ext : {".png", ".jpg", ".jpeg", ".bmp", ".svg"}) {
        const QString arquivo = ProgramFolder() + QStringLiteral("Imagens/operadora_") + chave + QLatin1String(ext);
        if (QFileInfo::exists(arquivo)) {
            return arquivo;
        }
    }
    return QString();
}

// The installed picture fitted into the square, its proportions kept, or, when none is installed
// (or it cannot be read), a plain grey square with a dashed border and the operator's name: a
// placeholder that is plainly not a logo.
QPixmap UfrmOperadoras_Logo(const QString &chave, const QString &nome, bool &instalado)
{
    QPixmap p(UfrmOperadoras_Lado, UfrmOperadoras_Lado);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    const QString arquivo = UfrmOperadoras_Arquivo(chave);
    const QImage imagem = arquivo.isEmpty() ? QImage() : QImageReader(arquivo).read();
    instalado = !imagem.isNull();
    if (instalado) {
        const QImage ajustada =
            imagem.scaled(UfrmOperadoras_Lado, UfrmOperadoras_Lado, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        g.drawImage((UfrmOperadoras_Lado - ajustada.width()) / 2, (UfrmOperadoras_Lado - ajustada.height()) / 2,
                    ajustada);
        return p;
    }
    g.setBrush(QColor(0xee, 0xee, 0xee));
    g.setPen(QPen(QColor(0x99, 0x99, 0x99), 2, Qt::DashLine));
    g.drawRoundedRect(QRectF(4, 4, UfrmOperadoras_Lado - 8, UfrmOperadoras_Lado - 8), 24, 24);
    QFont f;
    f.setPixelSize(40);
    f.setBold(true);
    g.setFont(f);
    g.setPen(QColor(0x55, 0x55, 0x55));
    g.drawText(QRect(0, 0, UfrmOperadoras_Lado, UfrmOperadoras_Lado), Qt::AlignCenter, nome);
    return p;
}

QToolButton *UfrmOperadoras_Botao(QWidget *pai, const char *nome, const QString &chave, const QString &texto)
{
    auto *b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setFixedSize(UfrmOperadoras_Lado, UfrmOperadoras_Lado);
    bool instalado = false;
    b->setIcon(UfrmOperadoras_Logo(chave, texto, instalado));
    b->setIconSize(QSize(UfrmOperadoras_Lado, UfrmOperadoras_Lado));
    b->setProperty("logoInstalado", instalado);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(texto);
    return b;
}

const QStringList UfrmOperadoras_Claro{QStringLiteral("claro")};
const QStringList UfrmOperadoras_Oi{QStringLiteral("oi")};
const QStringList UfrmOperadoras_Vivo{QStringLiteral("vivo")};
const QStringList UfrmOperadoras_Tim{QStringLiteral("tim"), QStringLiteral("tim nordeste"),
                                     QStringLiteral("db tim nordeste")};

} // namespace

TfrmOperadoras::TfrmOperadoras()
{
    setObjectName(QStringLiteral("frmOperadoras"));
    setWindowTitle(QStringLiteral("Recarga"));

    auto *logos = new QGridLayout;
    imgClaro = UfrmOperadoras_Botao(this, "imgClaro", QStringLiteral("claro"), QStringLiteral("Claro"));
    imgOi = UfrmOperadoras_Botao(this, "imgOi", QStringLiteral("oi"), QStringLiteral("Oi"));
    imgTim = UfrmOperadoras_Botao(this, "imgTim", QStringLiteral("tim"), QStringLiteral("TIM"));
    imgVivo = UfrmOperadoras_Botao(this, "imgVivo", QStringLiteral("vivo"), QStringLiteral("Vivo"));
    logos->addWidget(imgClaro, 0, 0);
    logos->addWidget(imgOi, 0, 1);
    logos->addWidget(imgTim, 1, 0);
    logos->addWidget(imgVivo, 1, 1);

    auto *lista = new QVBoxLayout;
    lista->addWidget(new QLabel(QStringLiteral("Outras Operadoras:"), this));
    lbOperadoras = new QListWidget(this);
    lbOperadoras->setObjectName(QStringLiteral("lbOperadoras"));
    lista->addWidget(lbOperadoras, 1);

    auto *meio = new QHBoxLayout;
    meio->addLayout(logos);
    meio->addLayout(lista, 1);

    auto *rodape = new QHBoxLayout;
    rodape->addStretch(1);
    btnLimiteCredito = new QPushButton(QStringLiteral("Limite de Crédito"), this);
    btnLimiteCredito->setObjectName(QStringLiteral("btnLimiteCredito"));
    btnLimiteCredito->setToolTip(QStringLiteral("Consultar Limite de Crédito"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    btnSair->setToolTip(QStringLiteral("Sair"));
    for (QPushButton *b : {btnLimiteCredito, btnSair}) {
        b->setAutoDefault(false);
        b->setMinimumSize(130, 40);
        rodape->addWidget(b);
    }
    m_layout->addLayout(meio, 1);
    m_layout->addLayout(rodape);

    const auto logo = [this](QToolButton *b, const QStringList *nomes) {
        connect(b, &QToolButton::clicked, this,
                Protegido(this, "imgOperadoraClick", [this, nomes] { EscolherOperadora(*nomes, true); }));
    };
    logo(imgClaro, &UfrmOperadoras_Claro);
    logo(imgOi, &UfrmOperadoras_Oi);
    logo(imgTim, &UfrmOperadoras_Tim);
    logo(imgVivo, &UfrmOperadoras_Vivo);
    connect(lbOperadoras, &QListWidget::itemDoubleClicked, this,
            Protegido(this, "lbOperadorasDblClick", [this] { escolherDaLista(); }));
    connect(btnLimiteCredito, &QPushButton::clicked, this,
            Protegido(this, "btnLimiteCreditoClick", [this] { btnLimiteCreditoClick(); }));
    connect(btnSair, &QPushButton::clicked, this, [this] { Fechar(); });
}

TfrmOperadoras::~TfrmOperadoras() = default;

void TfrmOperadoras::FormShow()
{
    Recarga = std::make_unique<TRVRecargaOnline>();
    m_produtos.reset();
    if (!Carregar()) {
        // Closed once the show is over, so that the manager sees the screen open and released.
        QTimer::singleShot(0, this, [this] { Fechar(); });
        return;
    }
    lbOperadoras->clear();
    if (m_produtos) {
        for (const auto &o : m_produtos->Operadoras) {
            lbOperadoras->addItem(o->Nome);
        }
    }
    lbOperadoras->setFocus(Qt::OtherFocusReason);
}

bool TfrmOperadoras::Carregar()
{
    TRVConsultaProdutos consulta(UfrmOperadoras_Conexao());
    // The plan and sale screens keep their own share of the previous answer.
    m_produtos.reset();
    std::unique_ptr<TRetorno> r = Recarga->ObterProdutos(consulta);
    if (!r) {
        ShowMessageBox(QStringLiteral("Configure corretamente os dados da operadora."), windowTitle(), MsgFlags::Error);
        return false;
    }
    if (auto *erro = dynamic_cast<TRVRetornoErro *>(r.get())) {
        ShowMessageBox(QStringLiteral("Erro ao Obter Produtos: ") + erro->Mensagem, QString(), 0);
        return true;
    }
    if (auto *p = dynamic_cast<TRVRetornoProdutos *>(r.get())) {
        r.release();
        m_produtos.reset(p);
    }
    return true;
}

bool TfrmOperadoras::EscolherOperadora(const QStringList &nomes, bool avisar)
{
    const TRVOperadora *achada = nullptr;
    if (m_produtos) {
        for (const QString &nome : nomes) {
            for (const auto &o : m_produtos->Operadoras) {
                if (o->Nome.compare(nome, Qt::CaseInsensitive) == 0) {
                    achada = o.get();
                    break;
                }
            }
            if (achada) {
                break;
            }
        }
    }
    if (!achada) {
        if (avisar) {
            ShowMessageBox(QStringLiteral("Operadora \"") + nomes.value(0) + QStringLiteral("\" indisponível."),
                           QString(), 0);
        }
        return false;
    }
    MDI.CriaForm<TfrmListaProdutos>();
    if (auto *planos = MDI.FormCriado<TfrmListaProdutos>()) {
        planos->SetOperadora(m_produtos, achada);
        return true;
    }
    return false;
}

void TfrmOperadoras::escolherDaLista()
{
    if (QListWidgetItem *i = lbOperadoras->currentItem()) {
        EscolherOperadora({i->text()}, false);
    }
}

void TfrmOperadoras::btnLimiteCreditoClick()
{
    if (!Recarga) {
        Recarga = std::make_unique<TRVRecargaOnline>();
    }
    TRVConsultaLimiteCredito consulta(UfrmOperadoras_Conexao());
    std::unique_ptr<TRetorno> r = Recarga->ConsultaLimiteCredito(consulta);
    if (auto *l = dynamic_cast<TRVRetornoLimiteCredito *>(r.get())) {
        ShowMessageBox(QStringLiteral("Limite: \r\nCrédito:      ") + l->LimiteCredito.toBrazilian(2) +
                           QStringLiteral("\r\nDisponível:   ") + l->LimiteDisponivel.toBrazilian(2) +
                           QStringLiteral("\r\nAntecipado:   ") + l->Antecipado.toBrazilian(2) +
                           QStringLiteral("\r\nValor Aberto: ") + l->ValorAberto.toBrazilian(2) +
                           QStringLiteral("\r\n"),
                       QString(), 0);
        return;
    }
    const auto *erro = dynamic_cast<TRVRetornoErro *>(r.get());
    ShowMessageBox(QStringLiteral("Erro: ") + (erro ? erro->Mensagem : QString()), QString(), 0);
}

bool TfrmOperadoras::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        Pressionar(btnSair);
        return true;
    case Qt::Key_C:
        EscolherOperadora(UfrmOperadoras_Claro, true);
        return true;
    case Qt::Key_O:
        EscolherOperadora(UfrmOperadoras_Oi, true);
        return true;
    case Qt::Key_V:
        EscolherOperadora(UfrmOperadoras_Vivo, true);
        return true;
    case Qt::Key_T:
        EscolherOperadora(UfrmOperadoras_Tim, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (lbOperadoras->currentItem()) {
            escolherDaLista();
            return true;
        }
        return false;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (focused == lbOperadoras || lbOperadoras->count() == 0) {
            return false;
        }
        lbOperadoras->setCurrentRow(
            qBound(0, lbOperadoras->currentRow() + (event->key() == Qt::Key_Up ? -1 : 1), lbOperadoras->count() - 1));
        return true;
    default:
        return false;
    }
}

void TfrmOperadoras::FormActivate()
{
    lbOperadoras->setFocus(Qt::OtherFocusReason);
}
